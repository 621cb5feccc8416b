// What the message-box hook (box_hook.cpp, inside the program) and the whole-program test share:
// a record in a named section that the test makes for one program process before that process
// runs, and the hook fills. The hook runs on the program's one thread; the test reads while the
// program runs, so a box's fields are written whole before the box is counted.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdio>

namespace box_hook {

// What one dialog other than the main window showed when it was activated.
struct Box {
    static constexpr int kMaxButtons = 12;
    HWND window;
    char caption[256];
    // The texts of its children other than buttons, the empty ones left out, joined by " | ".
    char text[1024];
    // Its buttons' identifiers in window order (IDOK, IDCANCEL, IDRETRY...); 0 ends the list.
    int buttons[kMaxButtons];
    // The button it was answered with.
    int answer;
};

struct Record {
    static constexpr int kMaxBoxes = 8;
    // Set by the test before the program runs: the button to answer every box with, or 0 for
    // each box's own way out (Cancel where it has one, OK otherwise). A box without that button
    // gets its own way out.
    int requestedAnswer;
    // The main window (the dialog holding the X readout) once it was activated. That may be
    // before it shows: a dialog takes the activation as its first control takes the focus.
    std::atomic<HWND> mainWindow;
    // Boxes recorded, in the order they came; those past kMaxBoxes are counted and answered only.
    std::atomic<int> boxCount;
    Box boxes[kMaxBoxes];
};
static_assert(std::atomic<HWND>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the record is shared between processes, so its counters must not hold locks");

// The section's name for the program process `processId`.
struct SectionName {
    explicit SectionName(DWORD processId) {
        std::snprintf(text, sizeof text, "doz-box-hook-%lu", static_cast<unsigned long>(processId));
    }
    char text[40];
};

}  // namespace box_hook
