// Message identifiers: the desktop's, and the joystick service's under the platform's names.
#pragma once

#include "types.h"
// needs <windows.h> (types.h) first
#include <mmsystem.h>

inline constexpr UINT MM_DOZ1MOVE = MM_JOY1MOVE;
inline constexpr UINT MM_DOZ1BUTTONDOWN = MM_JOY1BUTTONDOWN;
inline constexpr UINT MM_DOZ1BUTTONUP = MM_JOY1BUTTONUP;
// Joystick 1 went away during capture: the platform's own message (see platform/messages.h), which
// the backend's joystick service posts.
inline constexpr UINT MM_DOZ1LOST = WM_APP + 0x10;
