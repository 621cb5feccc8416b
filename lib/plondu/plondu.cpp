// The library's table of operations.
#include "lib/plondu/plondu.h"
#include "lib/plondu/axis_store.h"
#include "lib/plondu/plondu_internal.h"

namespace {

std::int16_t InitAllAxes(std::int16_t handle, std::int32_t, std::int32_t, std::int32_t) {
    return PlonduInitAllAxes(handle);
}

std::int16_t SaveAllAxes(std::int16_t handle, std::int32_t, std::int32_t, std::int32_t) {
    return PlonduSaveAllAxes(handle);
}

constexpr PldApi kLibrary{
    PlonduRegisterControls,     PlonduAboutBox, PlonduAxisSetupDialog,
    PlonduControllerInfoDialog, InitAllAxes,    SaveAllAxes,
    PlonduSelectController,
};

}  // namespace

const PldApi* PlonduLibrary() {
    return &kLibrary;
}
