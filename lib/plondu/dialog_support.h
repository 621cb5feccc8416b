// What the library's dialogs share: their look, numbers as the fields show and read them, and a
// table of the contexts of the dialogs that are open.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/templates.h"
#include "platform/types.h"

namespace plondu {

// Styles of the library's templates: a modal dialog with a caption and a close box, plain text,
// a field, buttons, a drop-down list.
inline constexpr DWORD kDialogStyle = 0x80C800C0;
inline constexpr DWORD kTextStyle = 0x50020000;
inline constexpr DWORD kRightTextStyle = 0x50020002;
inline constexpr DWORD kFieldStyle = 0x50810080;
inline constexpr DWORD kDefaultButtonStyle = 0x50010001;
inline constexpr DWORD kButtonStyle = 0x50010000;
inline constexpr DWORD kListStyle = 0x50210003;
inline constexpr const char* kFont = "MS Sans Serif";

// A real as a field shows it: the shortest text that reads back as exactly the same value, in
// plain digits unless that would take more than 24 characters. Locale-independent.
std::string RealText(double value);
// The value rounded to `decimals` places for a person to read, without trailing zeros ("-0" is
// "0"); a value too long for that is written as RealText writes it.
std::string RoundedText(double value, int decimals);

// A field's whole text as a real, blanks around it allowed; nothing when it is not a number.
std::optional<double> ReadReal(std::string_view text);

// Runs the library's dialog from `templateName` (added to the platform's registry first) with
// `proc`, and gives what DialogBoxParamA gave: -1 when it could not be made.
INT_PTR RunLibraryDialog(const DialogTemplate& dialog, HWND owner, DLGPROC proc, LPARAM init);

// For dialogs that only show: OK, Cancel and the close box end the dialog with IDOK or IDCANCEL.
// TRUE when `message` was one of those, FALSE for anything else.
BOOL EndOnOkOrCancel(HWND dialog, UINT message, WPARAM wParam);

// The contexts of open dialogs, by window: a modal dialog's procedure finds its own.
template <typename Context>
class OpenDialogs {
  public:
    void Add(HWND dialog, Context* context) { open_[dialog] = context; }
    void Remove(Context* context) {
        std::erase_if(open_, [&](auto& e) { return e.second == context; });
    }
    Context* Of(HWND dialog) const {
        const auto it = open_.find(dialog);
        return it == open_.end() ? nullptr : it->second;
    }

  private:
    std::map<HWND, Context*> open_;
};

}  // namespace plondu
