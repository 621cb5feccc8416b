// The library's ready-made dialogs. The selection dialog runs from the library's own template;
// the information dialogs are plain message boxes for now.
#include <array>
#include <cstdio>
#include <string>

#include "lib/plondu/plondu_internal.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/templates.h"
#include "platform/window.h"
#include "platform/window_class.h"

namespace {

// Identifier of the number field, which is read on OK.
constexpr int kSelectNumberField = 300;

// The style numbers are the same values as dialog_support's text, field, default button and button
// styles.
constexpr std::array<DialogItemTemplate, 4> kSelectItems{{
    {-1, "STATIC", 0x50020000, 8, 10, 70, 8, "Controller number"},
    {kSelectNumberField, "EDIT", 0x50810080, 80, 8, 40, 12, nullptr},
    {IDOK, "BUTTON", 0x50010001, 22, 30, 45, 14, "OK"},
    {IDCANCEL, "BUTTON", 0x50010000, 75, 30, 45, 14, "Cancel"},
}};

const DialogTemplate kSelectTemplate{
    "PldSelectController", 0x80C800C0,      120, 80,          130, 52, nullptr,
    "Select Controller",   "MS Sans Serif", 8,   kSelectItems};

const DialogTemplate* const kTemplates[] = {&kSelectTemplate};

// The init value is the current controller number; OK ends the dialog with the chosen number and
// Cancel with -1.
INT_PTR SelectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const auto current = static_cast<std::int16_t>(lParam);
            // A negative current number, such as -1 for none, shows as 0.
            SetDlgItemInt(dialog, kSelectNumberField, static_cast<UINT>(current < 0 ? 0 : current),
                          TRUE);
            return TRUE;
        }
        case WM_COMMAND:
            if (wParam == static_cast<WPARAM>(IDOK)) {
                BOOL ok = FALSE;
                const auto number = static_cast<INT_PTR>(static_cast<std::int32_t>(
                    GetDlgItemInt(dialog, kSelectNumberField, &ok, TRUE)));
                // Rejects text that is not a number and anything outside 0 to 32767, the
                // non-negative range of std::int16_t, so the narrowing in PlonduSelectController
                // keeps the value. The dialog stays open after the warning.
                if (!ok || number < 0 || number > 32767) {
                    MessageBoxA(dialog, "Enter a controller number from 0 to 32767.",
                                "Select Controller", MB_OK | MB_ICONWARNING);
                    return TRUE;
                }
                EndDialog(dialog, number);
            } else if (wParam == static_cast<WPARAM>(IDCANCEL)) {
                EndDialog(dialog, -1);
            }
            // Every command, handled or not, is reported as handled.
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

std::int16_t PlonduSelectController(HWND owner, std::int16_t current, std::int32_t, std::int32_t) {
    AddDialogTemplates(kTemplates);
    // The template must be added before DialogBoxParamA looks it up by name.
    const INT_PTR chosen = DialogBoxParamA(GetModuleHandleA(nullptr), kSelectTemplate.name, owner,
                                           SelectProc, current);
    // A dialog that could not run counts as cancelled.
    return chosen < 0 ? std::int16_t{-1} : static_cast<std::int16_t>(chosen);
}

std::int32_t PlonduAboutBox(HWND owner, const char* name, std::int32_t) {
    // A null name gives "About " as the title and a text that starts with the line break.
    const std::string title = std::string("About ") + (name ? name : "");
    const std::string text = std::string(name ? name : "") +
                             "\nJog station for multi-axis motion controllers\n\n"
                             "Dialog and controls library 1.0";
    MessageBoxA(owner, text.c_str(), title.c_str(), MB_OK | MB_ICONINFORMATION);
    // Always 0, whatever the message box answers.
    return 0;
}

std::int32_t PlonduAxisSetupDialog(HWND owner, std::int16_t handle, std::int16_t axis, std::int32_t,
                                   std::int32_t) {
    char text[128];
    // Two 16-bit values and the words always fit in the 128 bytes.
    std::snprintf(text, sizeof text, "Controller handle %d, axis %d.", handle, axis);
    MessageBoxA(owner, text, "Axis Setup", MB_OK | MB_ICONINFORMATION);
    return 0;
}

std::int32_t PlonduControllerInfoDialog(HWND owner, std::int16_t handle, std::int32_t,
                                        std::int32_t) {
    char text[128];
    std::snprintf(text, sizeof text, "Controller handle %d.", handle);
    MessageBoxA(owner, text, "Controller Information", MB_OK | MB_ICONINFORMATION);
    return 0;
}
