// The 55 ms status tick: lamps, readouts, plot and playback steps.
#pragma once

#include "platform/types.h"

void PollTick(HWND window);
