// The main window procedure: routes every event of the main window to the procedure that owns it.
#pragma once

#include "platform/types.h"

// TRUE for a message it handled, FALSE otherwise (the error notification is answered FALSE).
INT_PTR CALLBACK MainDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the program's templates, initialises the dialog library and runs the main window as
// a modal dialog, with the libraries bound now. Returns when the main window has ended.
void RunMainWindow(HINSTANCE instance);
