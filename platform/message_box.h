// Modal message boxes.
#pragma once

#include "platform/types.h"

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
inline constexpr UINT MB_TYPEMASK = 0xF;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_ICONMASK = 0xF0;

// Shows the box and returns the identifier of the answer (IDOK, IDCANCEL, IDRETRY, IDYES, IDNO).
// Closing the box without a button gives IDCANCEL where the box has Cancel, IDNO for Yes/No and
// IDOK for OK only. Events keep reaching every window while the box is open.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
