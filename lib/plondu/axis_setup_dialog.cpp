// The axis setup dialog: one axis's controller parameters, each in a field with its unit. OK
// checks every field and applies them all at once through the bound motion library; a field
// that is not a number or out of its range is refused with a message naming it, and nothing is
// applied.
#include <cstdio>
#include <string>

#include "lib/plondu/dialog_ids.h"
#include "lib/plondu/dialog_support.h"
#include "lib/plondu/dialog_templates.h"
#include "lib/plondu/plondu.h"
#include "lib/plondu/plondu_internal.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace {

using namespace plondu;

constexpr int kLowLimit = 4;  // the soft limits' parameter indices
constexpr int kHighLimit = 5;

constexpr LRESULT kLongestText = 1 << 16;  // longer is no number anyone typed

struct Setup {
    std::int16_t handle;
    std::int16_t axis;
    KtxAxisParameters parameters;
};

OpenDialogs<Setup> gOpen;

std::string Caption(const Setup& setup) {
    return "Axis " + std::to_string(setup.axis) + " Setup";
}

// What a value of parameter `index` must be, as a sentence naming the field.
std::string RangeText(int index) {
    KtxParameterRange r{};
    KetrixAxisParameterRange(index, &r);
    const std::string low = RealText(r.low), high = RealText(r.high);
    return std::string(kAxisFields[index].label) + " must be a number " +
           (r.lowIncluded ? "from " + low + " to " + high
                          : "above " + low + " and at most " + high) +
           " (" + kAxisFields[index].unit + ").";
}

// The field's whole text, however long: part of a number is never read as a number.
std::string FieldText(HWND dialog, int id) {
    const LRESULT length = SendDlgItemMessageA(dialog, id, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0 || length >= kLongestText) return length <= 0 ? "" : "?";
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    text.resize(GetDlgItemTextA(dialog, id, text.data(), static_cast<int>(text.size())));
    return text;
}

// Reads every field into `read`; the first field that is refused gives its message.
std::string ReadFields(HWND dialog, KtxAxisParameters& read) {
    for (int i = 0; i < KTX_AXIS_PARAMETER_COUNT; ++i) {
        const auto value = ReadReal(FieldText(dialog, PLD_SETUP_FIRST_FIELD + i));
        if (!value || !KetrixAxisParameterInRange(i, *value)) return RangeText(i);
        *KetrixAxisParameterField(&read, i) = *value;
    }
    if (!(read.softLimitLow < read.softLimitHigh)) {
        return std::string(kAxisFields[kLowLimit].label) + " must be below " +
               kAxisFields[kHighLimit].label + ".";
    }
    return {};
}

void Apply(HWND dialog, Setup& setup) {
    KtxAxisParameters read = setup.parameters;
    const std::string refused = ReadFields(dialog, read);
    if (!refused.empty()) {
        MessageBoxA(dialog, refused.c_str(), Caption(setup).c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    const KtxApi* ktx = PlonduMotionLibrary();
    const std::int16_t result = ktx ? ktx->SetAxisParameters(setup.handle, setup.axis, &read)
                                    : std::int16_t{KTX_ERR_DRIVER_NOT_LOADED};
    // A refusal reaches the operator through the motion library's error notification.
    EndDialog(dialog, result == 0 ? IDOK : result);
}

INT_PTR CALLBACK SetupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) gOpen.Add(dialog, reinterpret_cast<Setup*>(lParam));
    Setup* setup = gOpen.Of(dialog);
    if (setup == nullptr) return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            SetWindowTextA(dialog, Caption(*setup).c_str());
            for (int i = 0; i < KTX_AXIS_PARAMETER_COUNT; ++i) {
                SetDlgItemTextA(dialog, PLD_SETUP_FIRST_FIELD + i,
                                RealText(*KetrixAxisParameterField(&setup->parameters, i)).c_str());
            }
            return TRUE;
        case WM_CLOSE:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case WM_COMMAND:
            if (wParam == static_cast<WPARAM>(IDOK)) {
                Apply(dialog, *setup);
                return TRUE;
            }
            if (wParam == static_cast<WPARAM>(IDCANCEL)) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

std::int32_t plondu::AxisSetupDialog(HWND owner, std::int16_t handle, std::int16_t axis,
                                     std::int32_t, std::int32_t) {
    const KtxApi* ktx = PlonduMotionLibrary();
    if (ktx == nullptr) return KTX_ERR_DRIVER_NOT_LOADED;
    Setup setup{handle, axis, {}};
    // An axis that cannot be read opens no dialog; the motion library has notified the failure.
    if (const std::int16_t failed = ktx->GetAxisParameters(handle, axis, &setup.parameters))
        return failed;
    const INT_PTR result =
        RunLibraryDialog(kAxisSetupTemplate, owner, SetupProc, reinterpret_cast<LPARAM>(&setup));
    gOpen.Remove(&setup);
    return static_cast<std::int32_t>(result);
}
