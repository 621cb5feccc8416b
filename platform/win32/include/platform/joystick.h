// The joystick service: the platform's operations on winmm's joystick calls.
#pragma once

#include "types.h"
// needs <windows.h> (types.h) first
#include <mmsystem.h>

inline constexpr UINT DOZ_BUTTON1 = JOY_BUTTON1;
inline constexpr UINT DOZ_BUTTON2 = JOY_BUTTON2;
inline constexpr UINT DOZ_BUTTON1CHG = JOY_BUTTON1CHG;
inline constexpr UINT DOZ_BUTTON2CHG = JOY_BUTTON2CHG;

// What a centred stick reads on each axis (0 to 65535), on every backend.
inline constexpr UINT kJoystickCentre = 32767;

// As platform/joystick.h promises them: joystick 1 on winmm, captured by the backend's own poll
// so that a lost joystick is told (MM_DOZ1LOST) and button events carry what the platform says.
UINT dozGetNumDevs();
UINT dozGetPos(UINT id, JOYINFO* info);
UINT dozGetDevCapsA(UINT id, JOYCAPSA* caps, UINT size);
UINT dozSetCapture(HWND window, UINT id, UINT period, BOOL changed);
