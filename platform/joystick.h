// The joystick service: presence, position, capabilities and event capture for joystick 1.
#pragma once

#include "platform/types.h"

inline constexpr UINT JOYSTICKID1 = 0;

inline constexpr UINT JOYERR_NOERROR = 0;
inline constexpr UINT MMSYSERR_NODRIVER = 6;
inline constexpr UINT JOYERR_PARMS = 165;
inline constexpr UINT JOYERR_NOCANDO = 166;
inline constexpr UINT JOYERR_UNPLUGGED = 167;

// Button state bits, and the change bits that button events add in wParam.
inline constexpr UINT DOZ_BUTTON1 = 0x0001;
inline constexpr UINT DOZ_BUTTON2 = 0x0002;
inline constexpr UINT DOZ_BUTTON1CHG = 0x0100;
inline constexpr UINT DOZ_BUTTON2CHG = 0x0200;

// What a centred stick reads on each axis (0 to 65535), on every backend.
inline constexpr UINT kJoystickCentre = 32767;

struct JOYINFO {
    UINT wXpos;
    UINT wYpos;
    UINT wZpos;
    UINT wButtons;
};

struct JOYCAPSA {
    WORD wMid;
    WORD wPid;
    char szPname[32];
    UINT wXmin;
    UINT wXmax;
    UINT wYmin;
    UINT wYmax;
    UINT wZmin;
    UINT wZmax;
    UINT wNumButtons;
    UINT wPeriodMin;
    UINT wPeriodMax;
    UINT wRmin;
    UINT wRmax;
    UINT wUmin;
    UINT wUmax;
    UINT wVmin;
    UINT wVmax;
    UINT wCaps;
    UINT wMaxAxes;
    UINT wNumAxes;
    UINT wMaxButtons;
    char szRegKey[32];
    char szOEMVxD[260];
};
static_assert(sizeof(JOYCAPSA) == 404, "capabilities record is 404 bytes");

// Number of joysticks the service supports; 0 when none is installed.
UINT dozGetNumDevs();
// Reads position and buttons; JOYERR_UNPLUGGED when the joystick is not connected.
UINT dozGetPos(UINT id, JOYINFO* info);
// Fills `caps` (whose size is `size` bytes); readings range from wXmin to wXmax and so on.
UINT dozGetDevCapsA(UINT id, JOYCAPSA* caps, UINT size);
// From now on `window` receives MM_DOZ1MOVE, MM_DOZ1BUTTONDOWN and MM_DOZ1BUTTONUP. The service
// polls every `period` ms; with `changed` nonzero a move is reported only when the position
// changed. Capture ends when the window is destroyed.
UINT dozSetCapture(HWND window, UINT id, UINT period, BOOL changed);
