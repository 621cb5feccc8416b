// Start-up and shut-down of the main window.
#pragma once

#include "platform/types.h"

// WM_INITDIALOG: turns the new main window into a working jog station. TRUE on every path.
BOOL StartUp(HWND window);
// WM_CLOSE: the orderly close. TRUE.
BOOL ShutDown(HWND window);
