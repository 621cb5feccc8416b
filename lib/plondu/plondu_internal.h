// Pieces of the dialog library shared between its files.
#pragma once

#include <cstdint>

#include "platform/types.h"

// The library's entry points, one per operation, each defined in the file of what it does (Init
// registers the controls). The library's table is made of them.
namespace plondu {
#define PLD_OPERATION(Name, ordinal, result, parameters, arguments) result Name parameters;
#include "lib/plondu/plondu_operations.def"
}  // namespace plondu
