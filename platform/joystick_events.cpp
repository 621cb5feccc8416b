/*
 * Turns successive readings of joystick 1 into capture messages. Start records the state the
 * window is taken to know. Each Next compares a reading with that state, queues up to three
 * messages in order (a loss or a move, then buttons down, then buttons up), and keeps the reading
 * as the new state.
 */
#include "platform/joystick_events.h"

#include "platform/messages.h"

namespace {

constexpr UINT kButtonMask = 0x000F;  // four buttons; their change bits fill 0x0F00

LPARAM PositionParam(const JoystickReading& r) {
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(r.x), static_cast<WORD>(r.y)));
}

void Add(JoystickEvents& events, UINT message, WPARAM wParam, LPARAM lParam) {
    // A poll adds at most three events, so the three-slot array does not overflow.
    events.items[events.count++] = {message, wParam, lParam};
}

void AddButtons(JoystickEvents& events, UINT before, const JoystickReading& now) {
    // With buttons 0x1 before and 0x2 now, down is 0x2 and up is 0x1, giving a down with wParam
    // 0x0202 and then an up with wParam 0x0102.
    const UINT down = now.buttons & ~before;
    const UINT up = before & ~now.buttons;
    if (down != 0) Add(events, MM_DOZ1BUTTONDOWN, (down << 8) | now.buttons, PositionParam(now));
    if (up != 0) Add(events, MM_DOZ1BUTTONUP, (up << 8) | now.buttons, PositionParam(now));
}

}  // namespace

void JoystickEventSource::Start(const JoystickReading& first, bool changedOnly) {
    last_ = first;
    last_.buttons &= kButtonMask;
    changedOnly_ = changedOnly;
}

JoystickEvents JoystickEventSource::Next(const JoystickReading& reading) {
    JoystickReading now = reading;
    now.buttons &= kButtonMask;
    JoystickEvents events;
    if (!now.present) {
        // A joystick that is gone holds no buttons; its last position is kept for the lParam.
        now.x = last_.x;
        now.y = last_.y;
        now.buttons = 0;
        // Only the first absent reading after a present one reports anything; later absent polls
        // return no events.
        if (last_.present) {
            Add(events, MM_DOZ1LOST, 0, 0);
            AddButtons(events, last_.buttons, now);
        }
        last_ = now;
        return events;
    }
    const bool moved = now.x != last_.x || now.y != last_.y;
    if (last_.present && (moved || !changedOnly_)) {
        Add(events, MM_DOZ1MOVE, now.buttons, PositionParam(now));
    }
    AddButtons(events, last_.buttons, now);
    last_ = now;
    return events;
}
