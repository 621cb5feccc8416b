// The about box: the program's short name, its version and what drives its controllers.
#include <array>
#include <string>

#include "lib/plondu/dialog_ids.h"
#include "lib/plondu/dialog_support.h"
#include "lib/plondu/plondu_internal.h"
#include "platform/messages.h"
#include "platform/window.h"

#ifndef DOZ_VERSION
#error "the build defines DOZ_VERSION, the program's version"
#endif

namespace {

using namespace plondu;

constexpr std::array<DialogItemTemplate, 5> kItems{{
    {PLD_ABOUT_NAME, "STATIC", kTextStyle, 10, 10, 190, 8, nullptr},
    {PLD_ABOUT_VERSION, "STATIC", kTextStyle, 10, 22, 190, 8, nullptr},
    {-1, "STATIC", kTextStyle, 10, 38, 190, 8, "Jog station for multi-axis motion controllers."},
    {PLD_ABOUT_CONTROLLER, "STATIC", kTextStyle, 10, 50, 190, 8,
     "Controllers are simulated: no controller hardware is needed."},
    {IDOK, "BUTTON", kDefaultButtonStyle, 80, 68, 50, 14, "OK"},
}};

const DialogTemplate kTemplate{
    PLD_ABOUT_TEMPLATE, kDialogStyle, 40, 40, 210, 90, nullptr, "About", kFont, 8, kItems};

INT_PTR AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const std::string name = lParam ? reinterpret_cast<const char*>(lParam) : "";
            SetWindowTextA(dialog, ("About " + name).c_str());
            SetDlgItemTextA(dialog, PLD_ABOUT_NAME, name.c_str());
            SetDlgItemTextA(dialog, PLD_ABOUT_VERSION, "Version " DOZ_VERSION);
            return TRUE;
        }
        default:
            return EndOnOkOrCancel(dialog, message, wParam);
    }
}

}  // namespace

std::int32_t plondu::AboutBox(HWND owner, const char* name, std::int32_t) {
    return static_cast<std::int32_t>(
        RunLibraryDialog(kTemplate, owner, AboutProc, reinterpret_cast<LPARAM>(name)));
}
