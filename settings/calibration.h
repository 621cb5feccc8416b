// Joystick calibration and range.
#pragma once

#include <cstdint>

#include "app/program_state.h"

// The four-prompt calibration: 1 when both records were updated, 0 when the operator cancelled.
std::int16_t CalibrateJoystick(HWND window, AxisSettings& xRecord, AxisSettings& yRecord);
