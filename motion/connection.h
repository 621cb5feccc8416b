// Opening and validating a controller, re-selecting it, and reporting library failures.
#pragma once

#include <cstdint>

#include "platform/types.h"

// How fast a controller must answer: the open check's 50 reads within 500 ms, and the status
// tick's reads at the same rate.
inline constexpr int kSpeedTestReads = 50;
inline constexpr DWORD kSpeedTestLimitMs = 500;
inline constexpr DWORD kReadLimitMs = kSpeedTestLimitMs / kSpeedTestReads;

// What the operator is told of a controller too slow for the program; the open check and the
// status tick go on from it with what each does next.
inline constexpr const char* kTooSlowText =
    "The communications interface of the selected motion controller is too slow\n"
    "to support this application.";
inline constexpr const char* kTooSlowCaption = "Error - Interface Too Slow";

// Opens the controller and accepts it only with at least two axes and 50 reads of its first axis
// within 500 ms. Returns the accepted handle (> 0), with every installed axis in jog mode (all
// initialised first by the dialog library when the main window's auto-initialise item is ticked)
// and the library's error notification directed to `window`; 0 when the open gave 0 (nothing
// shown) or validation rejected the controller (its message shown, owned by `window`, and the
// controller closed again); or the library's negative error code (nothing shown).
std::int16_t OpenController(HWND window, std::int16_t controllerNumber);
// Shows why opening `controllerNumber` failed with `code`, and returns once the operator has
// closed the message.
void ReportOpenFailure(HWND window, std::int16_t controllerNumber, std::int16_t code);
// The Select Controller command: offers the selection until a controller is accepted or the
// operator cancels. Holds `busy` throughout; a cancel with no controller left open posts WM_CLOSE
// to `window` and leaves `busy` set.
void ReselectController(HWND window);
// The handler of the motion library's error notification; answers 0. Stops the tick and asks,
// with no owner, whether to quit: Yes ends `window` at once; No restarts the tick (the operator
// may retry or give up when no timer can be had). An answer given once `window` has been ended by
// another report or destroyed does nothing more.
INT_PTR ReportLibraryError(HWND window, std::int16_t code, const char* operationName);
// True from the moment an error report has ended the main window (Yes, or Cancel at the timer
// prompt) until ForgetEndedWindow: the window only waits for its loop to end and acts on nothing
// more.
bool EndedByErrorReport();
// A new main window starts (or the program state starts over): no report has ended it.
void ForgetEndedWindow();
