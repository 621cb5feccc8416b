// Starting the status tick, with the operator's say when the platform has no timer to spare.
#pragma once

#include "platform/types.h"

// Starts the main window's 55 ms status tick. While SetTimer fails, asks "Too many clocks or
// timers!" with Retry and Cancel, owned by `window`: Retry tries again. False when the operator
// cancelled (the tick is then not running), true once the tick runs. `keepTrying`, when given, is
// asked after each answer: once it says false, no further attempt is made and the result is false.
bool StartPollTimer(HWND window, bool (*keepTrying)(HWND window) = nullptr);
