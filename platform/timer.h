// The millisecond clock and window timers. One clock drives both.
#pragma once

#include "platform/types.h"

// Milliseconds since an arbitrary start; wraps at 2^32.
DWORD GetTickCount();

// Starts (or restarts) the timer `id` of `window`: WM_TIMER arrives every `period` ms with the
// identifier as wParam. Returns the identifier, or 0 when no timer could be created.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC callback);
BOOL KillTimer(HWND window, UINT_PTR id);

// Blocks the caller for `ms` milliseconds of the one clock (a driven clock simply moves on).
void Sleep(DWORD ms);
