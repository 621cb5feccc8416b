// Joystick jogging and the axis buttons On, Off and Zero.
#pragma once

#include <cstdint>

#include "core/program_state.h"

enum class SpeedChoice { Fast, Slow };

// The stick's deflection beyond the dead band, in joystick units, negated when the axis is
// flipped. A centred stick gives +0.0. A dead band below 0 counts as 0 (here and in SetScales):
// the stored value stays as it is, but a stick at its zero always commands rest.
double JoystickOffset(std::uint16_t reading, const AxisSettings& record);

// Sets xScale and yScale so that a deflection of `range` commands the chosen speed. The divisor
// `range` - `deadBand` (a dead band below 0 counting as 0) is the exact difference, whatever the
// two values hold. When
// `range` equals `deadBand` there is no deflection to scale by and the scale is 0.0; a scale
// that is not a finite number is 0.0 too.
void SetScales(SpeedChoice choice);

// For an axis that was on at the last tick and while no playback runs: direction, velocity and
// go for the reading. A velocity that is not a finite number commands rest; the controller keeps a
// faster one to its axis's top speed, as controllers do.
void JogAxis(const AxisSettings& record, double scale, std::uint32_t status, std::uint16_t reading);

// The status tick's reads failed (NoteControllerSilent) or succeeded (NoteControllerAnswers).
// Commands sent while the controller did not answer may be lost: a stick let go then would leave
// an axis running at its last speed. At the first good tick after a failed one, each axis that
// is on and whose stick now stands in its centre zone is sent the rest (direction forward,
// velocity 0.0, go), once per stick move: a controller that keeps refusing a command is not sent
// it again and again. Nothing else is sent: no axis starts by itself after a fault.
void NoteControllerSilent();
void NoteControllerAnswers();

// Jogs both axes for where the stick stands now, as a move there would. For after a change of
// how readings map to speeds (calibration, the joystick set-up): a stick held still sends no
// move, and the axes would keep the speed of the old mapping. Nothing when the stick cannot be
// read (a lost stick has already brought the axes to rest).
void JogFromStick();

// Joystick 1 is gone (MM_DOZ1LOST): each axis that was on at the last tick gets what a centred
// stick sends, direction forward, velocity 0.0 and go, whatever the calibration (a reading of
// the centre is no rest when `zero` lies elsewhere). Nothing while playback runs, as JogAxis.
// Jogging resumes with the stick's next move once it is back.
void RestJoggingAxes();

void AxisOn(const AxisSettings& record);
void AxisOff(const AxisSettings& record);
// Makes the present position 0; an axis that was on stays on, one that was off stays off.
void AxisZero(const AxisSettings& record);
