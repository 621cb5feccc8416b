// Point teach-and-playback: the six point buttons, teaching by joystick button 1, the playback
// step of the status tick, and the buttons' enabling.
//
// The controller keeps the points; the program keeps only their count (`pointTotal`) and the
// point index, whose one store is the Index field: read as an unsigned decimal (a text that is no
// such number reads 0) and written as a signed one. Nothing here looks at a library call's
// result: failures reach the operator through the library's error notification, and the index
// and count change as if the call had succeeded.
#pragma once

#include <cstdint>

#include "platform/types.h"

// The velocity both axes play back at, in controller units.
inline constexpr double kPlaybackVelocity = 500000.0;

// Teaches the present position of every axis as point i (the Index field), writes i + 1 into the
// field, raises the count to i + 1 when it was below, and sets the buttons for index i + 1.
// Works in every state, playback included (joystick button 1 teaches then; playback goes on from
// the new index). An index of 4294967295 wraps to 0 in the field, as unsigned arithmetic does.
void LearnPoint(HWND window);
// Steps the index back by one and cuts the count there, whatever it was (an index typed above the
// count raises it). Nothing is sent to the controller. At index 0 there is nothing before it:
// the index and the count stay as they are (never 4294967295), the Index field is written 0, and
// the buttons are set for index 0, so Forget and Rewind are disabled.
void ForgetPoint(HWND window);
// Counts no points: count, Index and Total 0.
void ClearPoints(HWND window);
// Index 0; the count stays.
void RewindPoints(HWND window);
// Both axes to MODE_POINT at the playback velocity, `running` 1, only Stop enabled. No move yet:
// the next tick with both axes at their targets commands the point the Index field shows.
void RunPlayback(HWND window);
// Every axis stops, both go back to MODE_JOG, `running` 0. The Index field keeps the point
// playback had reached; the buttons are set as for index 0.
void StopPlayback(HWND window);
// The main window ends while playback may run: the axes stop where they are and `running`
// clears (the window's buttons go with it).
void EndPlayback();
// Called by the tick while playback runs and both axes are at their targets: moves both axes to
// point i (the Index field) and writes i + 1 when i is below the count; otherwise ends playback
// (`running` 0, both axes to MODE_JOG, buttons for index i, the field keeps i).
void PlaybackStep(HWND window);

// Enables the six point buttons for the state. Running: only Stop. Idle: Learn always; Forget
// and Rewind for an index other than 0; Clear for a count other than 0; Run for an index below
// the count; Stop never. The Index field is never disabled.
void UpdatePointButtons(HWND window, int running, std::uint32_t index, std::uint32_t total);
