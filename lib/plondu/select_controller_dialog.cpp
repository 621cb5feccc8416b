// The controller selection dialog: the installed controllers with their descriptions in a list,
// the current one selected, and below them what the motion library found wrong in its
// controllers file. OK gives the chosen controller's number; Cancel, Esc and the close box give
// -1.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lib/plondu/axis_store.h"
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

// At most this many problems are listed; the rest are counted.
constexpr std::size_t kProblemsShown = 6;

// What the bound motion library found wrong in its configuration, as the dialog shows it, or ""
// when nothing was.
std::string ProblemsText() {
    const KtxApi* ktx = PlonduMotionLibrary();
    if (ktx == nullptr) return {};
    const std::int16_t length = ktx->ConfigurationProblems(nullptr, 0);
    if (length <= 0) return {};
    // The lines shown fit in a few KiB; a longer text is cut, and counted by its lines shown.
    std::string all(std::min<std::size_t>(static_cast<std::size_t>(length) + 1, 8192), '\0');
    ktx->ConfigurationProblems(all.data(), static_cast<std::int16_t>(all.size()));
    all.resize(std::strlen(all.c_str()));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < all.size()) {
        const std::size_t end = std::min(all.find('\n', start), all.size());
        if (end > start) lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty()) return {};
    std::string text = "Problems in the controllers file:";
    for (std::size_t i = 0; i < std::min(lines.size(), kProblemsShown); ++i)
        text += "\n" + lines[i];
    if (lines.size() > kProblemsShown)
        text += "\n... and " + std::to_string(lines.size() - kProblemsShown) + " more.";
    return text;
}

struct Selection {
    std::int16_t current;
    std::string problems;                       // "" when there are none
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

INT_PTR CALLBACK SelectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) gOpen.Add(dialog, reinterpret_cast<Selection*>(lParam));
    Selection* s = gOpen.Of(dialog);
    if (s == nullptr) return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            Fill(dialog, *s);
            if (!s->problems.empty())
                SetDlgItemTextA(dialog, PLD_SELECT_PROBLEMS, s->problems.c_str());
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
    Selection selection{current, ProblemsText(), {}};
    const INT_PTR chosen =
        RunLibraryDialog(selection.problems.empty() ? kSelectTemplate : kSelectWithProblemsTemplate,
                         owner, SelectProc, reinterpret_cast<LPARAM>(&selection));
    gOpen.Remove(&selection);
    // A dialog that could not run counts as cancelled.
    return chosen < 0 || chosen > INT16_MAX ? std::int16_t{-1} : static_cast<std::int16_t>(chosen);
}
