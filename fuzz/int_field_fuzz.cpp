// libFuzzer target over integer fields typed by the operator: the field text rules both backends
// share (GetDlgItemInt, SetDlgItemInt), and the settings dialog's reading of its signed Zero field
// (the settings file's whole-number rule). Each input is a field's text; it checks, signed and
// unsigned:
// - the field's reading equals a reference reading done another way: the digits' value in
//   128-bit arithmetic after dropping leading zeros, then the range test;
// - a value that reads is written back as a text that reads as the same value;
// - the Zero field's reading equals strtol's rule (C blanks, a sign, the longest run of
//   digits, else 0) held to the signed 32-bit range, again computed in 128 bits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/int_field.h"
#include "settings/settings_file.h"

namespace {

using Wide = __int128;

void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// The value of a run of digits, or nothing when it has more than 30 significant ones (far
// beyond any range here, and within 128 bits).
std::optional<Wide> DigitsValue(std::string_view digits) {
    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    if (digits.size() > 30) return std::nullopt;
    Wide v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    return v;
}

std::optional<UINT> ReferenceField(std::string_view text, bool isSigned) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (isSigned && !text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        if (!Digit(c)) return std::nullopt;
    }
    const auto magnitude = DigitsValue(text);
    if (!magnitude) return std::nullopt;
    const Wide v = negative ? -*magnitude : *magnitude;
    const Wide low = isSigned ? -Wide{2147483648} : 0;
    const Wide high = isSigned ? Wide{2147483647} : Wide{4294967295u};
    if (v < low || v > high) return std::nullopt;
    return static_cast<UINT>(static_cast<std::uint64_t>(v) & 0xFFFFFFFFu);
}

std::int32_t ReferenceLong(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::size_t n = 0;
    while (n < text.size() && Digit(text[n])) ++n;
    const auto magnitude = DigitsValue(text.substr(0, n));
    Wide v = magnitude ? *magnitude : Wide{1} << 100;  // too many digits: beyond either end
    if (negative) v = -v;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool isSigned : {false, true}) {
        const auto value = int_field::Parse(text, isSigned);
        Check(value == ReferenceField(text, isSigned), "the field reads another value");
        if (value) {
            Check(int_field::Parse(int_field::Format(*value, isSigned), isSigned) == value,
                  "a value does not read back from its own text");
        }
    }
    // The dialog reads its fields as terminated texts: a NUL ends them.
    const std::string terminated(text.substr(0, text.find('\0')));
    Check(ParseLong(terminated.c_str()) == ReferenceLong(terminated),
          "the Zero field reads another value");
    return 0;
}
