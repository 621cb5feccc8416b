// The program's entry. The program defines it; every backend's process entry calls it once its
// window system runs, as the desktop calls a program's WinMain. The command line is the caller's
// and may be changed by the program.
#pragma once

#include "platform/types.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
