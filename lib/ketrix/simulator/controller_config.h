// The installed controllers: the built-in pair, and those an operator declares in the
// controllers file (see docs/motion-library.md for its format).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/ketrix/api/axis_parameters.h"

namespace ketrix {

struct ControllerSetup {
    std::int16_t number = 0;
    std::string model;
    std::vector<KtxAxisParameters> axes;
    std::uint32_t readDelayMs = 0;
    std::int16_t openError = 0;
};

// Parameters of the built-in servo and stepper axes.
KtxAxisParameters ServoAxisDefaults();
KtxAxisParameters StepperAxisDefaults();

// Controller 0 (four-axis servo) and controller 1 (two-axis stepper).
std::vector<ControllerSetup> BuiltInControllers();

// The controllers a file's text declares. Each problem adds a line "source:line: what" to
// `diagnostics`; a bad line is skipped, and a controller left inconsistent is dropped.
std::vector<ControllerSetup> ParseControllers(std::string_view text, std::string_view source,
                                              std::string& diagnostics);

// The built-in controllers with the file's declarations over them (a declared number replaces
// the built-in one), sorted by number. A missing file is no problem; an unreadable one is.
std::vector<ControllerSetup> LoadControllers(const std::string& path, std::string& diagnostics);

}  // namespace ketrix
