// The program's entry: the desktop's WinMain.
#pragma once

#include "types.h"
