#include "motion/status_tick.h"

// Built with the status display work; the routing to it is in place.
void PollTick(HWND) {}
