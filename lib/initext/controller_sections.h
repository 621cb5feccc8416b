// What the controllers file and the axis store share beyond INI text: the section names
// "[controller N]" and "[controller N axis M]", and numbers that must make up a whole value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace initext {

struct ControllerSection {
    long controller = 0;
    std::optional<long> axis;  // nothing in "[controller N]"
};

// "controller N" or "controller N axis M" (words separated by blanks, the words in any case, the
// numbers whole integers); nothing for any other name. The numbers are not range-checked.
std::optional<ControllerSection> ParseControllerSection(std::string_view name);

// "controller N axis M".
std::string ControllerSectionName(long controller, long axis);

// The whole text as a number in the C locale, an optional '+' allowed; nothing when any
// character is left over, the text is empty or the value does not fit.
std::optional<double> WholeReal(std::string_view text);
std::optional<long> WholeInteger(std::string_view text);

}  // namespace initext
