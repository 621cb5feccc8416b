// Window classes and per-window storage: the desktop's, with the class's brush read at pointer
// size on 64-bit Windows as well.
#pragma once

#include "types.h"

#ifndef GCL_HBRBACKGROUND
#define GCL_HBRBACKGROUND GCLP_HBRBACKGROUND
#endif

namespace dozwin {
// A value of the class record at pointer size, so that a handle fits on 64-bit Windows too, where
// the desktop's GetClassLongA would cut it.
inline UINT_PTR GetClassLongA(HWND window, int index) {
    return static_cast<UINT_PTR>(::GetClassLongPtrA(window, index));
}
}  // namespace dozwin

#ifndef DOZ_KEEP_DESKTOP_NAMES
#define GetClassLongA dozwin::GetClassLongA
#endif
