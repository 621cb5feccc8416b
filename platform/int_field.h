// The text of integer fields (GetDlgItemInt and SetDlgItemInt), the same on every backend.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace int_field {

// Reads a field's text: blanks (space, tab), a minus sign only when `isSigned`, one or more
// decimal digits, blanks, and nothing else. The value must fit: 0 to 4294967295 unsigned,
// -2147483648 to 2147483647 signed (given as its 32-bit pattern). Nothing when the text does not
// translate; never undefined, however long the digits run.
std::optional<UINT> Parse(std::string_view text, bool isSigned);

// The text SetDlgItemInt writes: the value as a signed 32-bit number when `isSigned`.
std::string Format(UINT value, bool isSigned);

}  // namespace int_field
