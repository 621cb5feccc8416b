// The program entry.
#pragma once

#include "platform/types.h"

// Initialises the dialog library, runs the main window as a modal dialog and returns 0 whatever
// the dialog returned. The command line and show flag are not looked at.
int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show);
