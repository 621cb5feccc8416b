// Joystick 1's capture: how the readings taken at each poll become the messages the capture
// window gets. Both backends poll their device at the capture period and post what this says,
// so the program sees the same events from either.
#pragma once

#include <array>
#include <cstddef>

#include "platform/types.h"

// One poll of joystick 1.
struct JoystickReading {
    bool present = false;  // plugged in and readable
    UINT x = 0;            // 0 to 65535
    UINT y = 0;
    UINT buttons = 0;  // DOZ_BUTTON1, DOZ_BUTTON2, ... (four buttons at most)
};

struct JoystickEvent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What one poll posts, in order.
struct JoystickEvents {
    std::array<JoystickEvent, 3> items{};
    std::size_t count = 0;

    const JoystickEvent* begin() const { return items.data(); }
    const JoystickEvent* end() const { return items.data() + count; }
};

// Compares each poll's reading with what the capture window has been told.
//
// - A move (MM_DOZ1MOVE: wParam the buttons, lParam X low and Y high) when the position changed,
//   or at every poll without `changedOnly`.
// - Buttons that went down, then those that came up (MM_DOZ1BUTTONDOWN, MM_DOZ1BUTTONUP):
//   wParam holds the change bits (DOZ_BUTTON1CHG ...) ORed with the buttons now held, lParam
//   the position as a move carries it.
// - Loss: MM_DOZ1LOST (wParam and lParam 0) when the joystick goes away, then a button-up for
//   the buttons that were held, since a joystick that is gone holds none. The position is not
//   reported: what the program does with a loss is its own business.
// - Return: the first reading after a loss reports no move, so jogging resumes only with the
//   stick's next move; buttons held then are reported as going down.
class JoystickEventSource {
  public:
    // Capture starts with `first` as what the window is taken to know; it reports nothing.
    void Start(const JoystickReading& first, bool changedOnly);
    JoystickEvents Next(const JoystickReading& now);

  private:
    JoystickReading last_{};
    bool changedOnly_ = true;
};
