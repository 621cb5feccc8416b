// Running the program's own entry on the real backend with a test script inside its main window.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>
#include <functional>

#include "app/winmain.h"
#include "tests/qt/qt_test_support.h"

namespace qttest {

// Runs the program's own entry. Once its main window is on screen, `script` runs inside the
// window's loop; the program then ends however the script made it end. False when the main
// window never showed, so the script never ran.
inline bool RunProgram(const std::function<void(HWND)>& script) {
    bool ran = false;
    QTimer start;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, [&] {
        HWND window = nullptr;
        if (QTest::qWaitFor([&] { return (window = DialogNamed("MainDialog", true)) != nullptr; },
                            10000)) {
            ran = true;
            script(window);
        }
    });
    start.start(0);
    char commandLine[] = "";
    EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL), 0);
    return ran;
}

}  // namespace qttest
