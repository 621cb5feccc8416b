// The program's entry. The program defines it; every backend's process entry calls it once its
// window system runs, as the desktop calls a program's WinMain.
#pragma once

#include "platform/types.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show);
