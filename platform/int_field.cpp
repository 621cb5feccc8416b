/*
 * Translates integer field text to a 32-bit value and back: Parse reads blanks, an optional minus,
 * digits and blanks, and then checks the range; Format prints a value in the form Parse reads.
 */
#include "platform/int_field.h"

#include <cstdint>

namespace int_field {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<UINT> Parse(std::string_view text, bool isSigned) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (isSigned && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    const std::size_t digits = i;
    std::uint64_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (magnitude > 0xFFFFFFFFu) return std::nullopt;  // checked at each digit: no wrap
    }
    // If no digit was read (empty text, blanks only, or a lone "-"), the text gives nothing.
    if (i == digits) return std::nullopt;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i != text.size()) return std::nullopt;
    // "-2147483648" passes with magnitude 0x80000000, but "2147483648" without a minus fails the
    // signed check.
    if (isSigned && magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) return std::nullopt;
    const auto value = static_cast<UINT>(magnitude);
    return negative ? 0u - value : value;  // unsigned negation: the two's-complement pattern
}

std::string Format(UINT value, bool isSigned) {
    // The value 0xFFFFFFFB prints as "-5" when signed and as "4294967291" when unsigned.
    return isSigned ? std::to_string(static_cast<std::int32_t>(value)) : std::to_string(value);
}

}  // namespace int_field
