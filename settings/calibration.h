// Joystick calibration and range: how joystick 1's raw readings map onto the X and Y records'
// `zero`, `range` and `deadBand`.
#pragma once

#include <cstdint>

#include "core/program_state.h"

// The four prompt texts, in the order the operator answers them; a reading of joystick 1 is
// taken after each.
inline constexpr const char* kCalibrationPrompts[4] = {
    "Center DozStick and press Enter (or click OK)",
    "Move DozStick to upper left corner and press Enter (or click OK)",
    "Move DozStick to lower right corner and press Enter (or click OK)",
    "Re-center DozStick and press Enter (or click OK)",
};
inline constexpr const char* kCalibrationCaption = "Calibrate Joystick";
// Told when joystick 1 cannot be read during calibration (unplugged, or the service fails).
inline constexpr const char* kCalibrationReadFailed =
    "The joystick could not be read; it may have been unplugged.\n"
    "Calibration has stopped and the joystick settings are unchanged.";

// Told when the readings cannot make a safe calibration: the centre does not lie inside the span
// of the corners by more than the new dead band.
inline constexpr const char* kCalibrationRefused =
    "The centre readings do not lie well inside the corners' span, so a stick left at rest could "
    "move an axis.\n"
    "Calibrate again: centre the stick at the first and last prompts and move it fully into each "
    "corner.\nThe joystick settings are unchanged.";

// The four-prompt calibration, each prompt an OK/Cancel box owned by `window`. After the fourth
// reading, and only then, all six fields change in one step: per axis `range` is half the
// distance between the two corner readings, `zero` the mean of the two centre readings and
// `deadBand` a sixteenth of the new `range`, every division truncating toward zero.
// Returns 1 when both records were updated, 0 when they were left untouched: the operator
// cancelled a prompt, a reading failed (the operator is then told, kCalibrationReadFailed, and
// nothing of the readings taken so far is kept), or on either axis the new zero does not lie
// inside the corners' span by more than the new dead band, which would leave a stick at rest
// deflected or the axis unable to come back to rest (told, kCalibrationRefused). Readings of any
// size are safe: a value too big for its field is stored as the nearest value the field holds.
std::int16_t CalibrateJoystick(HWND window, AxisSettings& xRecord, AxisSettings& yRecord);

// Sets `zero` and `range` of both records from joystick 1's reported limits: `range` is half the
// unsigned 32-bit difference max - min (rounding down) and `zero` is min + `range`. `deadBand`
// stays. When the capabilities cannot be had, the limits of a typical stick (0 to 65535) stand in,
// so that a centred stick is at rest; nothing is shown, as start-up has already checked the
// joystick.
void RangeFromCapabilities(AxisSettings& xRecord, AxisSettings& yRecord);
