// Joystick jogging and the axis buttons On, Off and Zero.
#pragma once

#include <cstdint>

#include "app/program_state.h"

enum class SpeedChoice { Fast, Slow };

// The stick's deflection beyond the dead band, in joystick units, negated when the axis is
// flipped. A centred stick gives +0.0.
double JoystickOffset(std::uint16_t reading, const AxisSettings& record);

// Sets xScale and yScale so that a deflection of `range` commands the chosen speed. The divisor
// `range` - `deadBand` is the exact difference, whatever the two values hold. When
// `range` equals `deadBand` there is no deflection to scale by and the scale is 0.0; a scale
// that is not a finite number is 0.0 too.
void SetScales(SpeedChoice choice);

// For an axis that was on at the last tick and while no playback runs: direction, velocity and
// go for the reading. A velocity that is not a finite number commands rest.
void JogAxis(const AxisSettings& record, double scale, std::uint32_t status, std::uint16_t reading);

// Joystick 1 is gone (MM_DOZ1LOST): each axis that was on at the last tick gets what a centred
// stick sends, direction forward, velocity 0.0 and go, whatever the calibration (a reading of
// the centre is no rest when `zero` lies elsewhere). Nothing while playback runs, as JogAxis.
// Jogging resumes with the stick's next move once it is back.
void RestJoggingAxes();

void AxisOn(const AxisSettings& record);
void AxisOff(const AxisSettings& record);
// Makes the present position 0; an axis that was on stays on, one that was off stays off.
void AxisZero(const AxisSettings& record);
