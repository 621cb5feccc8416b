// The 55 ms status tick: lamps, readouts, plot and playback steps.
#pragma once

#include <cstdint>
#include <string>

#include "core/program_state.h"
#include "platform/types.h"

// WM_TIMER, whatever the timer: nothing while `busy` is set. Otherwise reads the X status word
// into xStatus, or, when KtxCheckError reports the read failed, keeps the word xStatus held and
// stops there; sets the X lamp; reads the Y status word into yStatus in the same way; sets the Y
// lamp; rewrites both readouts (UpdateReadout), sends the plot the position (UpdatePlot), and,
// while playback runs and both words just read show COND_AT_TARGET (Y asked only when X holds),
// takes a playback step. A lamp shows LED_ALERT when COND_ALERT holds, else LED_ON when
// COND_ENABLED holds (asked only then), else LED_OFF; lamps and readouts are rewritten on every
// tick. The tick's reads are timed: taking longer than the open check allows a read (10 ms) puts
// the controller in the too-slow state before the plot and playback: the jogging axes get rest,
// the operator is told once, and later ticks read nothing but one timed status read a second
// until that answers in time, when the tick goes on as usual.
void PollTick(HWND window);

// Reads the axis's position into the record's `position` and sets the readout's text to the
// chosen quantity (`display` 1 programmed velocity, 2 following error, anything else the
// position) as ReadoutText writes it. The reads' results are not looked at: every read starts
// from the value in hand (the record's last position for the position read, the position just
// read for the second), so a read that fails without writing leaves that value on show.
void UpdateReadout(HWND readout, AxisSettings& record, std::int16_t handle);

// Sends the plot (WM_USER, synchronously) the X and Y per-mille fractions of PerMilleOfTravel,
// X as the first parameter and Y as the second.
void UpdatePlot(HWND plotWindow, const AxisSettings& xRecord, const AxisSettings& yRecord);

// Where the record's `position` lies in its travel: (position - minTravel) / (maxTravel -
// minTravel), then times 1000.0, in doubles in that order, truncated toward zero. Never
// undefined: a fraction beyond the 32-bit range is the nearest end of it (the plot pins the
// marker to that edge), and one that is no number at all is 0. So with `maxTravel` equal to
// `minTravel`, a position on them gives 0, one above gives 2147483647 and one below
// -2147483648; a position or limit that is not a number, or limits at opposite infinities,
// give 0.
std::int32_t PerMilleOfTravel(const AxisSettings& record);

// The readout's text for a value, as WholeNumberText writes it.
std::string ReadoutText(double value);
