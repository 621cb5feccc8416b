/*
 * Keeps the one dialog-library table that every inline Pld operation forwards through.
 */
#include "motion/dialog_library.h"

namespace motion_detail {
const PldApi* gPld = nullptr;
}  // namespace motion_detail

void BindDialogLibrary(const PldApi* api) {
    motion_detail::gPld = api;
}

const PldApi* BoundDialogLibrary() {
    return motion_detail::gPld;
}
