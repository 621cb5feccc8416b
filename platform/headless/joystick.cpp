// Headless joystick service: the test sets up the device and moves the stick; a capture polls it
// at its period on the driven clock and posts what changed, as the Qt backend's does. Implements
// joystick.h.
#include <algorithm>
#include <cstring>

#include "platform/headless/state.h"
#include "platform/joystick.h"
#include "platform/joystick_events.h"
#include "platform/messages.h"

using namespace headless::detail;

namespace {

// What the capabilities report as the shortest and longest capture period.
constexpr UINT kMinimumPeriod = 10;
constexpr UINT kMaximumPeriod = 1000;

// The stick as a capture sees it, read from the shared state at the moment of the call, so a poll
// sees where the stick is then and not how it got there.
JoystickReading Reading() {
    const State& st = S();
    return {st.stickPlugged, st.stick.wXpos, st.stick.wYpos, st.stick.wButtons};
}

}  // namespace

namespace headless::detail {

// Runs when the capture's poll falls due on the driven clock. It queues the changes as posted
// messages for the capturing window, so that window gets them only when posted messages are
// dispatched.
void PollJoystick() {
    State& st = S();
    if (!st.capture) return;
    JoystickEvents events;
    // An unplug since the last poll is reported with an empty reading even if the stick was
    // plugged back before this poll. The live reading then follows, so a quick unplug and replug
    // is still seen as a loss.
    if (st.stickLostSincePoll) {
        // Gone and perhaps back already: the window hears of the loss all the same.
        st.stickLostSincePoll = false;
        events = st.captureEvents.Next(JoystickReading{});
        for (const JoystickEvent& e : events) {
            st.posted.push_back({st.capture, e.message, e.wParam, e.lParam});
        }
    }
    events = st.captureEvents.Next(Reading());
    for (const JoystickEvent& e : events) {
        st.posted.push_back({st.capture, e.message, e.wParam, e.lParam});
    }
}

}  // namespace headless::detail

UINT dozGetNumDevs() {
    const UINT count = S().joystick.deviceCount;
    Line("dozGetNumDevs() = " + std::to_string(count));
    return count;
}

// The checks run in order. Example: unpluggedReads 2 and readError 0 give UNPLUGGED, UNPLUGGED,
// then NOERROR. Reads with a wrong id or an unplugged stick leave the count alone.
UINT dozGetPos(UINT id, JOYINFO* info) {
    State& st = S();
    UINT result = JOYERR_NOERROR;
    if (id != JOYSTICKID1 || st.joystick.deviceCount == 0) {
        result = JOYERR_PARMS;
    } else if (!st.stickPlugged) {
        result = JOYERR_UNPLUGGED;
    } else if (st.joystick.unpluggedReads > 0) {
        --st.joystick.unpluggedReads;
        result = JOYERR_UNPLUGGED;
    } else {
        result = st.joystick.readError;
    }
    // `info` may be null, and it is written only on success.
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
    // As on the desktop, a joystick that is not there has no capabilities to report.
    if (id != JOYSTICKID1 || !caps || size < sizeof(JOYCAPSA) || !st.stickPlugged) {
        result = JOYERR_PARMS;
    }
    if (result == JOYERR_NOERROR) {
        // Zeroed first, so fields not set below read as 0. The axis ranges come from the test's
        // setup.
        std::memset(caps, 0, sizeof *caps);
        std::strcpy(caps->szPname, "Headless joystick");
        caps->wXmin = st.joystick.xMin;
        caps->wXmax = st.joystick.xMax;
        caps->wYmin = st.joystick.yMin;
        caps->wYmax = st.joystick.yMax;
        caps->wZmax = 65535;
        caps->wNumButtons = 2;
        caps->wMaxButtons = 2;
        caps->wPeriodMin = kMinimumPeriod;
        caps->wPeriodMax = kMaximumPeriod;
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

// On success, the loss flag is cleared so that a new capture never hears of an unplug from before
// it. The change tracker starts from the current reading, and a poll with id 0 is scheduled.
UINT dozSetCapture(HWND window, UINT id, UINT period, BOOL changed) {
    State& st = S();
    Window* w = Find(window);
    UINT result = st.joystick.captureResult;
    if (!w || id != JOYSTICKID1) {
        result = JOYERR_PARMS;
    } else if (st.capture) {
        result = JOYERR_NOCANDO;  // one capture at a time, until its window goes
    } else if (!st.stickPlugged) {
        result = JOYERR_UNPLUGGED;
    }
    if (result == JOYERR_NOERROR) {
        st.capture = w;
        st.stickLostSincePoll = false;
        st.captureEvents.Start(Reading(), changed != FALSE);
        // The period is clamped to what the capabilities report. For example, 0 polls every 10 ms
        // and 5000 polls every 1000 ms.
        Schedule(w, 0, std::clamp(period, kMinimumPeriod, kMaximumPeriod), true);
    }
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

// Only the low 16 bits are kept, so 70000 becomes 4464. Nothing is posted here; a capture sees the
// move at its next poll.
void MoveStick(UINT x, UINT y) {
    State& st = S();
    st.stick.wXpos = x & 0xFFFF;
    st.stick.wYpos = y & 0xFFFF;
}

void PressButtons(UINT buttons) {
    S().stick.wButtons |= buttons & (DOZ_BUTTON1 | DOZ_BUTTON2);
}

void ReleaseButtons(UINT buttons) {
    S().stick.wButtons &= ~(buttons & (DOZ_BUTTON1 | DOZ_BUTTON2));
}

// Only plugged-to-unplugged sets the flag. Replugging does not clear it, so the next poll still
// reports the loss.
void SetStickPlugged(bool plugged) {
    State& st = S();
    if (st.stickPlugged && !plugged) st.stickLostSincePoll = true;
    st.stickPlugged = plugged;
}

}  // namespace headless
