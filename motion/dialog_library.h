// The dialog and controls library as the program sees it: the operations by name, bound through
// one table.
#pragma once

#include <cassert>

#include "lib/plondu/plondu.h"

void BindDialogLibrary(const PldApi* api);
// The bound table, or nullptr before the first binding.
const PldApi* BoundDialogLibrary();

namespace motion_detail {
extern const PldApi* gPld;
}

// PldInit, PldAboutBox, ...: each operation forwards to the bound table. Calling one before a
// table is bound is a fault of the program's start-up, so it stops there in a debug build.
#define PLD_OPERATION(Name, ordinal, result, parameters, arguments)                           \
    inline result Pld##Name parameters {                                                      \
        assert(motion_detail::gPld != nullptr && "Pld" #Name ": no dialog library is bound"); \
        return motion_detail::gPld->Name arguments;                                           \
    }
#include "lib/plondu/plondu_operations.def"
