/*
 * Reads a profile value as a signed 32-bit integer and copies text into a caller's buffer.
 */
#include "platform/profile_text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace profile_text {

unsigned ParseInt(std::string_view value) {
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front())))
        value.remove_prefix(1);
    bool negative = false;
    if (!value.empty() && (value.front() == '-' || value.front() == '+')) {
        negative = value.front() == '-';
        value.remove_prefix(1);
    }
    std::int64_t magnitude = 0;
    for (char c : value) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        magnitude = magnitude * 10 + (c - '0');
        // Capping each step keeps long digit runs from overflowing; the cap of 2147483648 lets
        // "-2147483648" reach the lowest int32.
        if (magnitude > 2147483648LL) magnitude = 2147483648LL;  // held at the range's end
    }
    std::int64_t v = negative ? -magnitude : magnitude;
    // A positive 2147483648 is one past the int32 range, so "99999999999" reads as 2147483647;
    // "-1" comes back as 4294967295.
    if (v > 2147483647LL) v = 2147483647LL;
    return static_cast<unsigned>(static_cast<std::int32_t>(v));
}

std::size_t CopyCut(std::string_view text, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return 0;
    text = text.substr(0, text.find('\0'));
    // One byte stays free for the terminator: "abcdef" with size 4 copies "abc" and returns 3.
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

}  // namespace profile_text
