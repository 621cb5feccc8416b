// How an integer field's text reads, the cases every backend's GetDlgItemInt passes: blanks,
// signs, the edges of both ranges and what is refused (nothing, then, is read).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct IntFieldCase {
    std::string text;
    bool isSigned;
    std::optional<unsigned> value;
};

inline void PrintTo(const IntFieldCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" " << (c.isSigned ? "signed" : "unsigned");
}

inline const std::vector<IntFieldCase>& IntFieldCases() {
    constexpr auto kNone = std::nullopt;
    static const std::vector<IntFieldCase> cases = {
        {"42", false, 42u},
        {" \t42\t ", false, 42u},
        {"007", false, 7u},
        {"-7", true, static_cast<unsigned>(-7)},
        {"-0", true, 0u},
        {"-7", false, kNone},  // no sign on unsigned reads
        {"+5", true, kNone},
        {"- 5", true, kNone},
        {"", false, kNone},
        {"   ", true, kNone},
        {"-", true, kNone},
        {"12a", false, kNone},
        {" 12x", false, kNone},
        {"1 2", false, kNone},
        {"0x10", false, kNone},
        {"\n5", false, kNone},  // only spaces and tabs are blanks
        // The edges of both ranges, and numbers far beyond them.
        {"4294967295", false, 4294967295u},
        {"4294967296", false, kNone},
        {"2147483647", true, 2147483647u},
        {"2147483648", true, kNone},
        {"-2147483648", true, 0x80000000u},
        {"-2147483649", true, kNone},
        {"4294967295", true, kNone},
        {"-4294967296", true, kNone},
        {"18446744073709551616", false, kNone},
        {"00000000000000000000000000000000001", false, 1u},
        {std::string(1000, '9'), false, kNone},
        {std::string("5\0", 2), false, kNone}};  // a field's text never holds a NUL; a string may
    return cases;
}
