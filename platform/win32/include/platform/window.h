// Windows, dialogs and their controls: the desktop's, but for reading integer fields.
#pragma once

#include "types.h"

namespace dozwin {
// The platform's reading of an integer field (platform/int_field.h): the desktop's accepts
// trailing text ("12x") that the platform refuses.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
}  // namespace dozwin

#ifndef DOZ_KEEP_DESKTOP_NAMES
#define GetDlgItemInt dozwin::GetDlgItemInt
#endif
