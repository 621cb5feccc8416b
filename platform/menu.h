// The menu of a dialog window and its check marks.
#pragma once

#include "platform/types.h"

inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;

HMENU GetMenu(HWND window);
// State bits of the item (MF_CHECKED among them), or 0xFFFFFFFF when there is no such item.
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
// Sets or clears the check mark; returns the previous state (MF_CHECKED or MF_UNCHECKED), or
// 0xFFFFFFFF when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check);
