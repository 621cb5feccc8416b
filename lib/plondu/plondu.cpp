// The library's table of operations, and its entries that load and save every axis.
#include "lib/plondu/plondu.h"
#include "lib/plondu/axis_store.h"
#include "lib/plondu/plondu_internal.h"

#include <string>

#include "platform/message_box.h"

std::int16_t plondu::InitAllAxes(std::int16_t handle, std::int32_t, std::int32_t, std::int32_t) {
    return PlonduInitAllAxes(handle);
}

// The program does not look at the result, so a store that could not be written is reported
// here; the motion library's own failures reach the program through its error notification.
std::int16_t plondu::SaveAllAxes(std::int16_t handle, std::int32_t, std::int32_t, std::int32_t) {
    const std::int16_t result = PlonduSaveAllAxes(handle);
    if (result == PLONDU_ERR_WRITE_FAILED) {
        const std::string text = "The axis settings could not be saved (error " +
                                 std::to_string(result) + "):\n" + PlonduStoreWriteError() +
                                 "\n\nThe settings saved before are kept.";
        MessageBoxA(nullptr, text.c_str(), "Save All Axes", MB_OK | MB_ICONWARNING);
    }
    return result;
}

namespace {

constexpr PldApi kLibrary{
#define PLD_OPERATION(Name, ordinal, result, parameters, arguments) .Name = plondu::Name,
#include "lib/plondu/plondu_operations.def"
};

}  // namespace

const PldApi* PlonduLibrary() {
    return &kLibrary;
}
