// The controller selection dialog: the installed controllers with their descriptions in a list,
// the current one selected. OK gives the chosen controller's number; Cancel, Esc and the close
// box give -1.
#include <array>
#include <vector>

#include "lib/plondu/axis_store.h"
#include "lib/plondu/dialog_ids.h"
#include "lib/plondu/dialog_support.h"
#include "lib/plondu/plondu_internal.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace {

using namespace plondu;

constexpr std::array<DialogItemTemplate, 4> kItems{{
    {-1, "STATIC", kTextStyle, 8, 8, 214, 8, "Controller:"},
    {PLD_SELECT_LIST, "COMBOBOX", kListStyle, 8, 20, 214, 100, nullptr},
    {IDOK, "BUTTON", kDefaultButtonStyle, 60, 44, 50, 14, "OK"},
    {IDCANCEL, "BUTTON", kButtonStyle, 120, 44, 50, 14, "Cancel"},
}};

const DialogTemplate kTemplate{PLD_SELECT_TEMPLATE, kDialogStyle, 40, 40,    230, 66, nullptr,
                               "Select Controller", kFont,        8,  kItems};

struct Selection {
    std::int16_t current;
    std::vector<PlonduControllerEntry> listed;  // in list order
};

OpenDialogs<Selection> gOpen;

void Fill(HWND dialog, Selection& s) {
    const std::int16_t count = PlonduListControllers(nullptr, 0);
    std::vector<PlonduControllerEntry> all(static_cast<std::size_t>(count > 0 ? count : 0));
    PlonduListControllers(all.data(), static_cast<std::int16_t>(all.size()));
    int chosen = 0;  // the current controller when it is listed, else the first
    for (const PlonduControllerEntry& e : all) {
        if (e.number < 0) continue;  // the library could not describe it
        if (e.number == s.current) chosen = static_cast<int>(s.listed.size());
        s.listed.push_back(e);
        SendDlgItemMessageA(dialog, PLD_SELECT_LIST, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(e.text));
    }
    if (!s.listed.empty())
        SendDlgItemMessageA(dialog, PLD_SELECT_LIST, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

INT_PTR SelectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) gOpen.Add(dialog, reinterpret_cast<Selection*>(lParam));
    Selection* s = gOpen.Of(dialog);
    if (s == nullptr) return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            Fill(dialog, *s);
            return TRUE;
        case WM_CLOSE:
            EndDialog(dialog, -1);
            return TRUE;
        case WM_COMMAND:
            if (wParam == static_cast<WPARAM>(IDOK)) {
                const auto index = static_cast<std::int32_t>(
                    SendDlgItemMessageA(dialog, PLD_SELECT_LIST, CB_GETCURSEL, 0, 0));
                if (index < 0 || static_cast<std::size_t>(index) >= s->listed.size()) {
                    MessageBoxA(dialog,
                                s->listed.empty() ? "No controller is installed."
                                                  : "Choose a controller from the list.",
                                "Select Controller", MB_OK | MB_ICONWARNING);
                    return TRUE;
                }
                EndDialog(dialog, s->listed[static_cast<std::size_t>(index)].number);
                return TRUE;
            }
            if (wParam == static_cast<WPARAM>(IDCANCEL)) {
                EndDialog(dialog, -1);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

std::int16_t plondu::SelectController(HWND owner, std::int16_t current, std::int32_t,
                                      std::int32_t) {
    Selection selection{current, {}};
    const INT_PTR chosen =
        RunLibraryDialog(kTemplate, owner, SelectProc, reinterpret_cast<LPARAM>(&selection));
    gOpen.Remove(&selection);
    // A dialog that could not run counts as cancelled.
    return chosen < 0 || chosen > INT16_MAX ? std::int16_t{-1} : static_cast<std::int16_t>(chosen);
}
