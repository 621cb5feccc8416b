// The text rules of integer fields, shared by both backends.
#include "platform/int_field.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ParseCase {
    std::string text;
    bool isSigned;
    std::optional<UINT> value;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" " << (c.isSigned ? "signed" : "unsigned");
}

class IntFieldParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(IntFieldParseTest, ReadsAsTheFieldsDo) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(int_field::Parse(c.text, c.isSigned), c.value);
}

constexpr auto kNone = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Cases, IntFieldParseTest,
    ::testing::Values(
        ParseCase{"42", false, 42u}, ParseCase{" \t42\t ", false, 42u}, ParseCase{"007", false, 7u},
        ParseCase{"-7", true, static_cast<UINT>(-7)}, ParseCase{"-0", true, 0u},
        ParseCase{"-7", false, kNone},  // no sign on unsigned reads
        ParseCase{"+5", true, kNone}, ParseCase{"- 5", true, kNone}, ParseCase{"", false, kNone},
        ParseCase{"   ", true, kNone}, ParseCase{"-", true, kNone}, ParseCase{"12a", false, kNone},
        ParseCase{"1 2", false, kNone}, ParseCase{"0x10", false, kNone},
        ParseCase{"\n5", false, kNone},  // only spaces and tabs are blanks
        // The edges of both ranges, and numbers far beyond them.
        ParseCase{"4294967295", false, 4294967295u}, ParseCase{"4294967296", false, kNone},
        ParseCase{"2147483647", true, 2147483647u}, ParseCase{"2147483648", true, kNone},
        ParseCase{"-2147483648", true, 0x80000000u}, ParseCase{"-2147483649", true, kNone},
        ParseCase{"4294967295", true, kNone}, ParseCase{"-4294967296", true, kNone},
        ParseCase{"18446744073709551616", false, kNone},
        ParseCase{"00000000000000000000000000000000001", false, 1u},
        ParseCase{std::string(1000, '9'), false, kNone},
        ParseCase{std::string("5\0", 2), false, kNone}));

TEST(IntFieldFormatTest, WritesSignedOrUnsignedDecimals) {
    EXPECT_EQ(int_field::Format(static_cast<UINT>(-1), true), "-1");
    EXPECT_EQ(int_field::Format(static_cast<UINT>(-1), false), "4294967295");
    EXPECT_EQ(int_field::Format(0x80000000u, true), "-2147483648");
    EXPECT_EQ(int_field::Format(2147483647u, true), "2147483647");
    EXPECT_EQ(int_field::Format(0, false), "0");
    // What is written reads back as the same value.
    for (UINT v : {0u, 1u, 2147483647u, 0x80000000u, 4294967295u}) {
        EXPECT_EQ(int_field::Parse(int_field::Format(v, true), true), v) << v;
        EXPECT_EQ(int_field::Parse(int_field::Format(v, false), false), v) << v;
    }
}

}  // namespace
