// The controller information dialog: the open controller's model, number, axis count and point
// memory, and each axis's state, mode and position, as the bound motion library reports them
// when the dialog opens.
#include <cstring>
#include <string>

#include "lib/plondu/dialog_ids.h"
#include "lib/plondu/dialog_support.h"
#include "lib/plondu/dialog_templates.h"
#include "lib/plondu/plondu.h"
#include "lib/plondu/plondu_internal.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace {

using namespace plondu;

// The configuration record holds the point memory's size as a 16-bit count at this offset.
constexpr std::size_t kPointMemoryOffset = 6;

// Scans the library's controllers by index for the first whose number matches and gives its model;
// no controllers, no match, or every lookup failing gives "unknown".
std::string ModelOf(const KtxApi* ktx, std::int16_t number) {
    const std::int16_t count = ktx->ControllerCount();
    for (std::int16_t i = 0; i < count; ++i) {
        KtxControllerInfo info{};
        if (ktx->ControllerAt(i, &info) == 0 && info.number == number) {
            // The library's model field need not be terminated, so its last byte is forced to 0
            // before it is copied into the string.
            info.model[sizeof info.model - 1] = '\0';
            return info.model;
        }
    }
    return "unknown";
}

void ShowAxis(HWND dialog, const KtxApi* ktx, std::int16_t handle, std::int16_t axis) {
    // The status word is read once and every condition below is decoded from that one reading, so
    // state and mode describe the same moment.
    const std::uint32_t status = ktx->GetStatus(handle, axis);
    // Only a positive answer counts as holding; 0 and negative error codes both read as not
    // holding.
    const auto holds = [&](std::int16_t condition) {
        return ktx->DecodeStatus(handle, status, condition) > 0;
    };
    std::string state = holds(KTX_COND_ENABLED) ? "on" : "off";
    if (holds(KTX_COND_ALERT)) state += ", alert";
    const char* mode = holds(KTX_COND_JOG_MODE)     ? "jog"
                       : holds(KTX_COND_POINT_MODE) ? "point"
                                                    : "-";
    double position = 0.0;
    // Rounded to three places: 1234.5 shows as "1234.5 counts" and 7.0 as "7 counts"; a failed
    // read shows "no answer".
    const std::string where = ktx->GetPosition(handle, axis, &position) == 0
                                  ? RoundedText(position, 3) + " counts"
                                  : "no answer";
    // Axis 2 fills controls 314 to 317, which is PLD_INFO_FIRST_ROW 310 plus one row stride of 4.
    SetDlgItemTextA(dialog, PldInfoCell(axis, 0), std::to_string(axis).c_str());
    SetDlgItemTextA(dialog, PldInfoCell(axis, 1), state.c_str());
    SetDlgItemTextA(dialog, PldInfoCell(axis, 2), mode);
    SetDlgItemTextA(dialog, PldInfoCell(axis, 3), where.c_str());
}

void Fill(HWND dialog, std::int16_t handle) {
    const KtxApi* ktx = PlonduMotionLibrary();
    // Model and number are written before the configuration is asked for, so they show even when
    // the controller does not answer.
    const std::int16_t number = ktx->ControllerNumber(handle);
    SetDlgItemTextA(dialog, PLD_INFO_MODEL, ModelOf(ktx, number).c_str());
    SetDlgItemTextA(dialog, PLD_INFO_NUMBER, std::to_string(number).c_str());

    unsigned char record[KTX_CONFIG_RECORD_SIZE] = {};
    if (ktx->GetConfiguration(handle, record) != 0) {
        SetDlgItemTextA(dialog, PLD_INFO_AXES, "no answer");
        SetDlgItemTextA(dialog, PLD_INFO_POINTS, "no answer");
        return;
    }
    std::int16_t axes = 0, points = 0;
    // The bytes are copied because the offsets need not be aligned; the counts are read in the
    // host's byte order.
    std::memcpy(&axes, record + KTX_CONFIG_AXIS_COUNT_OFFSET, sizeof axes);
    std::memcpy(&points, record + kPointMemoryOffset, sizeof points);
    // A count outside 0 to KTX_MAX_AXES is shown with its note but fills no rows, because the
    // template only has controls for rows 1 to KTX_MAX_AXES.
    const bool possible = axes >= 0 && axes <= KTX_MAX_AXES;
    SetDlgItemTextA(
        dialog, PLD_INFO_AXES,
        (std::to_string(axes) + (possible ? "" : " (no controller has so many)")).c_str());
    SetDlgItemTextA(dialog, PLD_INFO_POINTS, (std::to_string(points) + " points").c_str());
    if (!possible) return;
    for (std::int16_t axis = 1; axis <= axes; ++axis) ShowAxis(dialog, ktx, handle, axis);
}

INT_PTR CALLBACK InfoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // The handle arrives in lParam as the init value RunLibraryDialog passed; returning
            // TRUE lets the dialog manager set the default focus.
            Fill(dialog, static_cast<std::int16_t>(lParam));
            return TRUE;
        default:
            return EndOnOkOrCancel(dialog, message, wParam);
    }
}

}  // namespace

std::int32_t plondu::ControllerInfoDialog(HWND owner, std::int16_t handle, std::int32_t,
                                          std::int32_t) {
    const KtxApi* ktx = PlonduMotionLibrary();
    // Without a bound motion library nothing is asked and no dialog opens.
    if (ktx == nullptr) return KTX_ERR_DRIVER_NOT_LOADED;
    // A handle the library does not know opens no dialog; the failure has been notified.
    if (const std::int16_t number = ktx->ControllerNumber(handle); number < 0) return number;
    // Gives IDOK or IDCANCEL from EndOnOkOrCancel, or -1 when the dialog could not be made.
    return static_cast<std::int32_t>(
        RunLibraryDialog(kControllerInfoTemplate, owner, InfoProc, handle));
}
