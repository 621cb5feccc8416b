// Windows backend: integer fields read by the platform's rule.
// Implements: GetDlgItemInt (dozwin), on the control's text and platform/int_field.h.
#include <string>

#include "platform/int_field.h"
#include "platform/window.h"

// The name is mapped to dozwin::GetDlgItemInt by platform/window.h.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    const HWND field = GetDlgItem(dialog, id);
    std::string text;
    if (field != nullptr) {
        text.resize(static_cast<std::size_t>(GetWindowTextLengthA(field)) + 1);
        text.resize(static_cast<std::size_t>(
            GetWindowTextA(field, text.data(), static_cast<int>(text.size()))));
    }
    const auto value = field != nullptr ? int_field::Parse(text, isSigned != FALSE) : std::nullopt;
    if (translated != nullptr) *translated = value ? TRUE : FALSE;
    return value.value_or(0);
}
