// Headless joystick service: the test sets up the device and moves the stick. Implements
// joystick.h.
#include <cstring>

#include "platform/headless/state.h"
#include "platform/joystick.h"
#include "platform/messages.h"

using namespace headless::detail;

UINT dozGetNumDevs() {
    const UINT count = S().joystick.deviceCount;
    Line("dozGetNumDevs() = " + std::to_string(count));
    return count;
}

UINT dozGetPos(UINT id, JOYINFO* info) {
    State& st = S();
    UINT result = JOYERR_NOERROR;
    if (id != JOYSTICKID1 || st.joystick.deviceCount == 0) {
        result = JOYERR_PARMS;
    } else if (st.joystick.unpluggedReads > 0) {
        --st.joystick.unpluggedReads;
        result = JOYERR_UNPLUGGED;
    } else {
        result = st.joystick.readError;
    }
    if (result == JOYERR_NOERROR && info) *info = st.stick;
    Line("dozGetPos(" + std::to_string(id) + ") = " + std::to_string(result) +
         (result == JOYERR_NOERROR
              ? " {" + std::to_string(st.stick.wXpos) + ", " + std::to_string(st.stick.wYpos) + "}"
              : ""));
    return result;
}

UINT dozGetDevCapsA(UINT id, JOYCAPSA* caps, UINT size) {
    State& st = S();
    UINT result = st.joystick.capsResult;
    if (id != JOYSTICKID1 || !caps || size < sizeof(JOYCAPSA)) result = JOYERR_PARMS;
    if (result == JOYERR_NOERROR) {
        std::memset(caps, 0, sizeof *caps);
        std::strcpy(caps->szPname, "Headless joystick");
        caps->wXmin = st.joystick.xMin;
        caps->wXmax = st.joystick.xMax;
        caps->wYmin = st.joystick.yMin;
        caps->wYmax = st.joystick.yMax;
        caps->wZmax = 65535;
        caps->wNumButtons = 2;
        caps->wMaxButtons = 2;
        caps->wPeriodMin = 10;
        caps->wPeriodMax = 1000;
        caps->wNumAxes = 2;
        caps->wMaxAxes = 2;
    }
    Line("dozGetDevCapsA(" + std::to_string(id) + ", " + std::to_string(size) +
         ") = " + std::to_string(result) +
         (result == JOYERR_NOERROR
              ? " {x " + std::to_string(caps->wXmin) + ".." + std::to_string(caps->wXmax) + ", y " +
                    std::to_string(caps->wYmin) + ".." + std::to_string(caps->wYmax) + "}"
              : ""));
    return result;
}

UINT dozSetCapture(HWND window, UINT id, UINT period, BOOL changed) {
    State& st = S();
    Window* w = Find(window);
    UINT result = st.joystick.captureResult;
    if (!w || id != JOYSTICKID1) result = JOYERR_PARMS;
    if (result == JOYERR_NOERROR) st.capture = w;
    Line("dozSetCapture(" + Arg(window) + ", " + std::to_string(id) + ", " +
         std::to_string(period) + ", " + std::to_string(changed) + ") = " + std::to_string(result));
    return result;
}

namespace headless {

JoystickSetup& Joystick() {
    return S().joystick;
}
JOYINFO StickState() {
    return S().stick;
}
HWND CaptureWindow() {
    return H(S().capture);
}

void MoveStick(UINT x, UINT y) {
    State& st = S();
    x &= 0xFFFF;
    y &= 0xFFFF;
    const bool changed = x != st.stick.wXpos || y != st.stick.wYpos;
    st.stick.wXpos = x;
    st.stick.wYpos = y;
    if (changed && st.capture) {
        Deliver(H(st.capture), MM_DOZ1MOVE, st.stick.wButtons,
                static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))));
    }
}

namespace {
void ChangeButtons(UINT buttons, bool down) {
    State& st = S();
    buttons &= DOZ_BUTTON1 | DOZ_BUTTON2;
    const UINT before = st.stick.wButtons;
    const UINT after = down ? (before | buttons) : (before & ~buttons);
    const UINT changed = before ^ after;
    st.stick.wButtons = after;
    if (changed && st.capture) {
        Deliver(H(st.capture), down ? MM_DOZ1BUTTONDOWN : MM_DOZ1BUTTONUP, (changed << 8) | after,
                static_cast<LPARAM>(MAKELONG(static_cast<WORD>(st.stick.wXpos),
                                             static_cast<WORD>(st.stick.wYpos))));
    }
}
}  // namespace

void PressButtons(UINT buttons) {
    ChangeButtons(buttons, true);
}
void ReleaseButtons(UINT buttons) {
    ChangeButtons(buttons, false);
}

}  // namespace headless

void headless::detail::PollJoystick() {}
