// Windows backend: the joystick service on winmm.
// Implements: dozGetNumDevs, dozGetPos, dozGetDevCapsA, dozSetCapture.
// Readings and capabilities are winmm's. A capture is the backend's own poll rather than winmm's
// (joySetCapture), so that it posts what platform/joystick_events.h makes of each reading, as the
// other backends do: winmm's capture falls silent when the joystick goes away, leaving a jogging
// axis running, where this one posts MM_DOZ1LOST. A joystick that is not there is
// JOYERR_UNPLUGGED, as the platform says, whatever winmm answers (Wine: JOYERR_PARMS).
#include <algorithm>

#include "platform/joystick.h"
#include "platform/joystick_events.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace {

constexpr UINT kMinimumPeriod = 10;
constexpr UINT kMaximumPeriod = 1000;

struct Capture {
    HWND window = nullptr;
    UINT_PTR timer = 0;
    JoystickEventSource events;
};

Capture& TheCapture() {
    static Capture capture;
    return capture;
}

JoystickReading Read() {
    JOYINFO info{};
    if (joyGetPos(JOYSTICKID1, &info) != JOYERR_NOERROR) return {};
    return {true, info.wXpos, info.wYpos, info.wButtons & 0xF};
}

void EndCapture() {
    Capture& capture = TheCapture();
    if (capture.timer != 0) KillTimer(nullptr, capture.timer);
    capture.timer = 0;
    capture.window = nullptr;
}

void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD) {
    Capture& capture = TheCapture();
    if (!IsWindow(capture.window)) {
        EndCapture();
        return;
    }
    for (const JoystickEvent& e : capture.events.Next(Read())) {
        PostMessageA(capture.window, e.message, e.wParam, e.lParam);
    }
}

bool Known(UINT id) {
    return id < joyGetNumDevs();
}

}  // namespace

UINT dozGetNumDevs() {
    return joyGetNumDevs();
}

UINT dozGetPos(UINT id, JOYINFO* info) {
    if (info == nullptr || !Known(id)) return JOYERR_PARMS;
    const MMRESULT result = joyGetPos(id, info);
    return result == JOYERR_PARMS ? JOYERR_UNPLUGGED : result;
}

UINT dozGetDevCapsA(UINT id, JOYCAPSA* caps, UINT size) {
    if (caps == nullptr || size < sizeof(JOYCAPSA) || !Known(id)) return JOYERR_PARMS;
    return joyGetDevCapsA(id, caps, size);
}

UINT dozSetCapture(HWND window, UINT id, UINT period, BOOL changed) {
    if (joyGetNumDevs() == 0) return MMSYSERR_NODRIVER;
    if (!Known(id) || !IsWindow(window)) return JOYERR_PARMS;
    Capture& capture = TheCapture();
    if (IsWindow(capture.window)) return JOYERR_NOCANDO;
    if (id != JOYSTICKID1) return JOYERR_UNPLUGGED;
    const JoystickReading first = Read();
    if (!first.present) return JOYERR_UNPLUGGED;
    EndCapture();
    capture.window = window;
    capture.events.Start(first, changed != FALSE);
    capture.timer = SetTimer(nullptr, 0, std::clamp(period, kMinimumPeriod, kMaximumPeriod), Poll);
    if (capture.timer == 0) {
        capture.window = nullptr;
        return JOYERR_NOCANDO;
    }
    return JOYERR_NOERROR;
}
