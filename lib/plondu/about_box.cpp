// The about box: the program's short name, its version, what drives its controllers and the
// program's note.
#include <string>

#include "lib/plondu/dialog_ids.h"
#include "lib/plondu/dialog_support.h"
#include "lib/plondu/dialog_templates.h"
#include "lib/plondu/plondu_internal.h"
#include "platform/messages.h"
#include "platform/window.h"

#ifndef DOZ_VERSION
#error "the build defines DOZ_VERSION, the program's version"
#endif

namespace {

using namespace plondu;

// A function-local static, so a note set before the first about box is already there when the box
// opens. It keeps its value across boxes.
std::string& Note() {
    static std::string note;
    return note;
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            // lParam carries the name AboutBox was given; a null name leaves the caption as "About
            // " and the name field empty.
            const std::string name = lParam ? reinterpret_cast<const char*>(lParam) : "";
            SetWindowTextA(dialog, ("About " + name).c_str());
            SetDlgItemTextA(dialog, PLD_ABOUT_NAME, name.c_str());
            // DOZ_VERSION is pasted next to a string literal, so it must expand to a string
            // literal itself.
            SetDlgItemTextA(dialog, PLD_ABOUT_VERSION, "Version " DOZ_VERSION);
            SetDlgItemTextA(dialog, PLD_ABOUT_NOTE, Note().c_str());
            return TRUE;
        }
        default:
            return EndOnOkOrCancel(dialog, message, wParam);
    }
}

}  // namespace

// The third argument is ignored; the dialog's end result is returned as is.
std::int32_t plondu::AboutBox(HWND owner, const char* name, std::int32_t) {
    return static_cast<std::int32_t>(
        RunLibraryDialog(kAboutTemplate, owner, AboutProc, reinterpret_cast<LPARAM>(name)));
}

BOOL plondu::SetAboutNote(const char* note) {
    // A null note clears the stored note to an empty text.
    Note() = note != nullptr ? note : "";
    return TRUE;
}
