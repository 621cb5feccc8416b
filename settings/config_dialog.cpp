#include "settings/config_dialog.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "core/display_kind.h"
#include "core/program_state.h"
#include "core/resource_ids.h"
#include "motion/motion_library.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "settings/settings_file.h"

namespace {

constexpr int kTextSize = 40;  // a field counts at most its first 39 characters
constexpr const char* kHelpKeyword = "joystick settings";

// The readout choices in list order; entry k stands for `display` k.
constexpr std::array<const char*, DISPLAY_KIND_COUNT> kDisplayNames = {"Position", "Prog. Vel.",
                                                                       "Follow Err."};

// One axis's controls and the record they edit.
struct AxisPanel {
    AxisSettings ProgramState::*record;
    int axisList;
    int displayList;
    int fast;
    int slow;
    int max;
    int min;
    int deadBand;
    int zero;
    int flip;
};

// X first, then Y: the order in which the fields are filled and read.
constexpr std::array<AxisPanel, 2> kPanels{{
    {&ProgramState::xAxis, IDC_CFG_X_AXIS, IDC_CFG_X_DISPLAY, IDC_CFG_X_FAST, IDC_CFG_X_SLOW,
     IDC_CFG_X_MAX, IDC_CFG_X_MIN, IDC_CFG_X_DEADBAND, IDC_CFG_X_ZERO, IDC_CFG_X_FLIP},
    {&ProgramState::yAxis, IDC_CFG_Y_AXIS, IDC_CFG_Y_DISPLAY, IDC_CFG_Y_FAST, IDC_CFG_Y_SLOW,
     IDC_CFG_Y_MAX, IDC_CFG_Y_MIN, IDC_CFG_Y_DEADBAND, IDC_CFG_Y_ZERO, IDC_CFG_Y_FLIP},
}};

// The four real fields of a panel and the record fields they show.
struct RealField {
    int AxisPanel::*control;
    double AxisSettings::*value;
};
constexpr std::array<RealField, 4> kRealFields{{
    {&AxisPanel::fast, &AxisSettings::fastSpeed},
    {&AxisPanel::slow, &AxisSettings::slowSpeed},
    {&AxisPanel::max, &AxisSettings::maxTravel},
    {&AxisPanel::min, &AxisSettings::minTravel},
}};

// A list's entry by index; an index outside the list selects nothing.
void SelectEntry(HWND dialog, int list, int index) {
    SendDlgItemMessageA(dialog, list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

LRESULT SelectedEntry(HWND dialog, int list) {
    return SendDlgItemMessageA(dialog, list, CB_GETCURSEL, 0, 0);
}

void AddEntry(HWND dialog, int list, const char* text) {
    SendDlgItemMessageA(dialog, list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

std::array<char, kTextSize> FieldText(HWND dialog, int id) {
    std::array<char, kTextSize> text{};
    GetDlgItemTextA(dialog, id, text.data(), kTextSize);
    return text;
}

void Open(HWND dialog, LPARAM init) {
    const auto handle = static_cast<std::int16_t>(static_cast<std::uint16_t>(init & 0xFFFF));
    // Zeroed first: a call that fails without filling the record gives no axes.
    CONFIG_RECORD config{};
    KtxGetConfiguration(handle, &config);
    const int count = AxisCount(config);
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Axis %d", i);
        for (const AxisPanel& p : kPanels) AddEntry(dialog, p.axisList, name);
    }
    for (const AxisPanel& p : kPanels) SelectEntry(dialog, p.axisList, (gState.*p.record).axis - 1);
    for (const char* name : kDisplayNames) {
        for (const AxisPanel& p : kPanels) AddEntry(dialog, p.displayList, name);
    }
    for (const AxisPanel& p : kPanels)
        SelectEntry(dialog, p.displayList, (gState.*p.record).display);
    for (const AxisPanel& p : kPanels) {
        const AxisSettings& record = gState.*p.record;
        for (const RealField& f : kRealFields) {
            SetDlgItemTextA(dialog, p.*f.control, WholeNumberText(record.*f.value).c_str());
        }
        // Widened with its sign, shown without: -1 shows 4294967295.
        SetDlgItemInt(dialog, p.deadBand, static_cast<UINT>(std::int32_t{record.deadBand}), FALSE);
        SetDlgItemTextA(dialog, p.zero, std::to_string(record.zero).c_str());
        // Passed on unchanged; a two-state box shows any value but 0 as checked.
        CheckDlgButton(dialog, p.flip, static_cast<UINT>(record.flip));
    }
}

// Reads every field into the live records, X then Y.
void Accept(HWND dialog) {
    for (const AxisPanel& p : kPanels) {
        AxisSettings& record = gState.*p.record;
        // No axis chosen (none held, or the controller's axes could not be read) keeps the axis:
        // 0 would name no axis, and every later start would jog an axis the controller refuses.
        // No display chosen reports -1, which shows the position.
        const LRESULT axisEntry = SelectedEntry(dialog, p.axisList);
        if (axisEntry >= 0) record.axis = static_cast<std::int16_t>(axisEntry + 1);
        record.display = static_cast<std::int16_t>(SelectedEntry(dialog, p.displayList));
        for (const RealField& f : kRealFields) {
            record.*f.value = ParseReal(FieldText(dialog, p.*f.control).data());
        }
        // An unsigned decimal 0 to 4294967295 (anything else reads 0), of which the low 16 bits.
        const UINT deadBand = GetDlgItemInt(dialog, p.deadBand, nullptr, FALSE);
        record.deadBand = static_cast<std::int16_t>(static_cast<std::uint16_t>(deadBand & 0xFFFFu));
        record.zero = ParseLong(FieldText(dialog, p.zero).data());
        record.flip = IsDlgButtonChecked(dialog, p.flip) != BST_UNCHECKED ? 1 : 0;
    }
}

void ToggleCheck(HWND dialog, int id) {
    CheckDlgButton(dialog, id,
                   IsDlgButtonChecked(dialog, id) != BST_UNCHECKED ? BST_UNCHECKED : BST_CHECKED);
}

// The whole command word is compared, so a notification (code other than 0) matches nothing.
void Command(HWND dialog, WPARAM command) {
    switch (command) {
        case static_cast<WPARAM>(IDOK):
            Accept(dialog);
            EndDialog(dialog, 1);
            break;
        case static_cast<WPARAM>(IDCANCEL):
            EndDialog(dialog, 0);
            break;
        case static_cast<WPARAM>(IDC_CFG_X_FLIP):
        case static_cast<WPARAM>(IDC_CFG_Y_FLIP):
            ToggleCheck(dialog, static_cast<int>(command));
            break;
        case static_cast<WPARAM>(IDC_CFG_HELP):
            WinHelpA(dialog, kHelpFile, HELP_KEY, reinterpret_cast<std::uintptr_t>(kHelpKeyword));
            break;
        default:
            break;
    }
}

}  // namespace

INT_PTR CALLBACK ConfigDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            Open(dialog, lParam);
            return TRUE;  // the focus goes to the first list
        case WM_COMMAND:
            Command(dialog, wParam);
            return TRUE;
        default:
            return FALSE;
    }
}
