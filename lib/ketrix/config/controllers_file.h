// The installed controllers: the built-in pair, and those an operator declares in the
// controllers file (see docs/motion-library.md and docs/linuxcnc.md for its format), each with
// the implementation that drives it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/ketrix/api/axis_parameters.h"

namespace ketrix {

// Which implementation drives a controller.
enum class Driver { Simulator, LinuxCnc };

// How to reach a LinuxCNC machine and how its axes map to the library's.
struct LinuxCncSetup {
    std::string host = "127.0.0.1";
    std::uint16_t port = 5007;
    std::string connectPassword = "EMC";
    std::string password = "EMCTOO";  // the enable password; never written to a log or trace
    // One name per library axis: an axis letter ("X") jogs in world mode once the machine is
    // homed, a joint number ("0") jogs the joint.
    std::vector<std::string> axisNames;
    double unitsPerCount = 0.001;  // machine units (mm or inch) per controller unit
};

struct ControllerSetup {
    std::int16_t number = 0;
    std::string model;
    std::vector<KtxAxisParameters> axes;
    std::uint32_t readDelayMs = 0;
    std::int16_t openError = 0;
    Driver driver = Driver::Simulator;
    LinuxCncSetup linuxcnc;  // with Driver::LinuxCnc
};

// Parameters of the built-in servo and stepper axes.
KtxAxisParameters ServoAxisDefaults();
KtxAxisParameters StepperAxisDefaults();

// Controller 0 (four-axis servo) and controller 1 (two-axis stepper).
std::vector<ControllerSetup> BuiltInControllers();

// The controllers a file's text declares. Each problem adds a line "source:line: what" to
// `diagnostics`; a bad line is skipped, and a controller with a value that cannot be taken, or
// left inconsistent, is dropped.
std::vector<ControllerSetup> ParseControllers(std::string_view text, std::string_view source,
                                              std::string& diagnostics);

// The built-in controllers with the file's declarations over them (a declared number replaces
// the built-in one), sorted by number. A missing file is no problem; an unreadable one is.
std::vector<ControllerSetup> LoadControllers(const std::string& path, std::string& diagnostics);

// The controllers the library starts with: LoadControllers on the configured path (see
// lib/ketrix/config/configuration.h), at most 32767 of them. The diagnostics are written to
// standard error and kept for KetrixConfigurationDiagnostics().
std::vector<ControllerSetup> ReadControllersFile();

// KtxApi::ConfigurationProblems over what the last ReadControllersFile() found, for every table
// that reads the file.
std::int16_t ConfigurationProblems(char* buffer, std::int16_t size);

}  // namespace ketrix
