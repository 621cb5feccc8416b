// Runs the program's main window (its control classes registered as the program's entry does) on
// the headless backend with a procedure that does nothing, and runs `body` inside its loop; the
// fixture's driver fails the test when the window never opened.
#pragma once

#include <functional>

#include "motion/dialog_library.h"
#include "platform/window.h"
#include "tests/support/program_fixture.h"

inline void InMainWindow(ScriptedDriver& driver, const std::function<void(HWND)>& body) {
    ASSERT_TRUE(PldInit());  // the readout and lamp classes of the template
    driver.ExpectDialog("MainDialog", [&body](HWND window) {
        body(window);
        EndDialog(window, 0);
    });
    DialogBoxParamA(
        nullptr, "MainDialog", nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; },
        0);
}
