// Runs a scenario script against the program on the headless backend and collects its trace.
#pragma once

#include <string>
#include <vector>

#include "tools/scenario/script.h"

namespace scenario {

struct RunResult {
    std::vector<std::string> trace;
    std::vector<std::string> errors;  // script errors and unexpected dialogs or message boxes
};

RunResult Run(const Script& script);

}  // namespace scenario
