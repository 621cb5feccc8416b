// The simulator started on controllers already read, for a library that reads the controllers
// file once and hands the simulated ones on.
#pragma once

#include <vector>

#include "lib/ketrix/api/ketrix.h"
#include "lib/ketrix/config/controllers_file.h"

namespace ketrix {

// As KetrixSimulator, with `setups` (sorted by number) instead of the file: installs those whose
// driver is the simulator and ignores the rest.
const KtxApi* StartSimulator(const KtxHost* host, std::vector<ControllerSetup> setups);

}  // namespace ketrix
