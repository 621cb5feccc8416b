// The clock and window timers: the desktop's.
#pragma once

#include "types.h"
