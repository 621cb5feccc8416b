/*
 * Turns reals into field text and back, runs a library template as a modal dialog, and ends
 * display-only dialogs on OK, Cancel or the close box. RealText and RoundedText write plain digits
 * into a buffer limited to kPlainDigits and fall back to the shortest general form, RoundedText by
 * way of RealText. RunLibraryDialog adds its template before DialogBoxParamA looks it up by name.
 */
#include "lib/plondu/dialog_support.h"

#include <charconv>
#include <span>

#include "lib/initext/controller_sections.h"
#include "lib/initext/ini_text.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "platform/window_class.h"

namespace plondu {

namespace {
constexpr std::size_t kPlainDigits = 24;
}  // namespace

std::string RealText(double value) {
    char buffer[kPlainDigits + 8];
    // Without a precision, the fixed form is the shortest one that reads back exactly. 1e30 needs
    // 31 plain characters, so it fails here and becomes "1e+30".
    auto [end, ec] = std::to_chars(buffer, buffer + kPlainDigits, value, std::chars_format::fixed);
    if (ec != std::errc()) {
        // Too long in plain digits (a tiny fraction, a huge value): the shortest form instead.
        auto general = std::to_chars(buffer, buffer + sizeof buffer, value);
        end = general.ptr;
        if (general.ec != std::errc()) return "?";
    }
    return std::string(buffer, end);
}

std::string RoundedText(double value, int decimals) {
    char buffer[kPlainDigits + 8];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + kPlainDigits, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return RealText(value);
    std::string text(buffer, end);
    if (text.find('.') != std::string::npos) {
        // Only text with a decimal point is trimmed, so "100" keeps its zeros. 2.000 becomes "2",
        // and -0.0004 at 3 places ends as "-0", which is shown as "0".
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

std::optional<double> ReadReal(std::string_view text) {
    return initext::WholeReal(initext::Trim(text));
}

INT_PTR RunLibraryDialog(const DialogTemplate& dialog, HWND owner, DLGPROC proc, LPARAM init) {
    const DialogTemplate* const templates[] = {&dialog};
    AddDialogTemplates(templates);
    return DialogBoxParamA(GetModuleHandleA(nullptr), dialog.name, owner, proc, init);
}

BOOL EndOnOkOrCancel(HWND dialog, UINT message, WPARAM wParam) {
    if (message == WM_CLOSE) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    if (message == WM_COMMAND &&
        (wParam == static_cast<WPARAM>(IDOK) || wParam == static_cast<WPARAM>(IDCANCEL))) {
        EndDialog(dialog, static_cast<INT_PTR>(wParam));
        return TRUE;
    }
    return FALSE;
}

}  // namespace plondu
