// The writes the kill-safety test's writer makes, one numbered sequence shared by the writer and
// the test: write n sets one of the settings file's 24 keys, in turn, to a value that holds n and
// a tail whose length changes from write to write, so that the file grows and shrinks. The file
// after write n is therefore known from n alone, and n from the file.
#pragma once

#include <charconv>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "lib/initext/ini_text.h"

namespace profile_sequence {

struct Key {
    const char* section;
    const char* key;
};

// The keys of an orderly close, in its order.
inline constexpr Key kKeys[] = {
    {"X Axis", "Axis"},      {"X Axis", "Display"},        {"X Axis", "FastSpeed"},
    {"X Axis", "SlowSpeed"}, {"X Axis", "MaxTravel"},      {"X Axis", "MinTravel"},
    {"X Axis", "DeadBand"},  {"X Axis", "Zero"},           {"X Axis", "Range"},
    {"X Axis", "Flip"},      {"Y Axis", "Axis"},           {"Y Axis", "Display"},
    {"Y Axis", "FastSpeed"}, {"Y Axis", "SlowSpeed"},      {"Y Axis", "MaxTravel"},
    {"Y Axis", "MinTravel"}, {"Y Axis", "DeadBand"},       {"Y Axis", "Zero"},
    {"Y Axis", "Range"},     {"Y Axis", "Flip"},           {"Settings", "XPos"},
    {"Settings", "YPos"},    {"Settings", "ControllerID"}, {"Settings", "AutoInit"},
};
inline constexpr std::uint64_t kKeyCount = std::size(kKeys);

// The file before the first write: a settings file as a user may have left it.
inline constexpr std::string_view kStartText =
    "; Doz settings\r\n[X Axis]\r\nAxis=1\r\nFastSpeed=500000.000000\r\n\r\n"
    "[Settings]\r\nXPos=100\r\nYPos=100\r\n";

// Write n (from 1): which key, and the value "n:" followed by n % 29 times 'x'.
inline const Key& KeyOf(std::uint64_t n) {
    return kKeys[(n - 1) % kKeyCount];
}
inline std::string ValueOf(std::uint64_t n) {
    return std::to_string(n) + ":" + std::string(n % 29, 'x');
}

// The highest write number the text holds (0 for the start text), or nothing when a key's value
// is neither one of the start text's nor a value of the sequence.
inline std::optional<std::uint64_t> WrittenCount(std::string_view text) {
    std::uint64_t highest = 0;
    for (const Key& k : kKeys) {
        const auto value = initext::Find(text, k.section, k.key);
        if (!value) continue;
        const auto colon = value->find(':');
        if (colon == std::string::npos) continue;  // a start value
        std::uint64_t n = 0;
        const auto [end, error] = std::from_chars(value->data(), value->data() + colon, n);
        if (error != std::errc() || end != value->data() + colon) return std::nullopt;
        if (n > highest) highest = n;
    }
    return highest;
}

}  // namespace profile_sequence
