#include "settings/calibration.h"

// Built with the joystick setup work; the routing to it is in place.
std::int16_t CalibrateJoystick(HWND, AxisSettings&, AxisSettings&) {
    return 0;
}
