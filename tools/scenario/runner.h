// Runs a scenario script against the program on the headless backend and collects its trace.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "tools/scenario/script.h"

namespace scenario {

struct RunResult {
    std::vector<std::string> trace;
    std::vector<std::string> errors;  // script errors and unexpected dialogs or message boxes
};

// Runs the script. The simulator's controllers file and the dialog library's axis store live in
// `scratch`, an existing folder the caller owns. A malformed line (an unknown command, a wrong
// number of arguments, a number out of range for its argument) stops the run with an error
// "path:line: what". A run whose trace passes `maxTraceLines` lines is stopped there with an error
// (a runaway loop in the program would otherwise take every byte of memory). So is a run whose
// `advance` commands together pass `maxAdvancedMs` (none by default; the fuzzer sets one, as a
// script can advance for years of timer periods that trace nothing).
RunResult Run(const Script& script, const std::filesystem::path& scratch,
              std::size_t maxTraceLines = 5'000'000,
              std::uint64_t maxAdvancedMs = std::numeric_limits<std::uint64_t>::max());

// The commands a script may use, with their arguments and what each does (for --help).
std::string CommandHelp();
// Every command's name ("fake open"), dialog actions included.
std::vector<std::string> CommandNames();

}  // namespace scenario
