// Opening and validating a controller, re-selecting it, and reporting library failures.
#pragma once

#include <cstdint>

#include "platform/types.h"

// The accepted handle (> 0), 0 when nothing was opened or validation rejected it, or the
// library's negative error code.
std::int16_t OpenController(HWND window, std::int16_t controllerNumber);
void ReportOpenFailure(HWND window, std::int16_t controllerNumber, std::int16_t code);
// The Select Controller command.
void ReselectController(HWND window);
// The handler of the motion library's error notification; answers 0.
INT_PTR ReportLibraryError(HWND window, std::int16_t code, const char* operationName);
