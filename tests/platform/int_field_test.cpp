// The text rules of integer fields, shared by both backends.
#include "platform/int_field.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/int_field_cases.h"

namespace {

class IntFieldParseTest : public ::testing::TestWithParam<IntFieldCase> {};

TEST_P(IntFieldParseTest, ReadsAsTheFieldsDo) {
    const IntFieldCase& c = GetParam();
    // Parse answers an optional, so refused text must come back empty, matching the table's kNone,
    // not as a zero.
    EXPECT_EQ(int_field::Parse(c.text, c.isSigned), c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, IntFieldParseTest, ::testing::ValuesIn(IntFieldCases()));

TEST(IntFieldFormatTest, WritesSignedOrUnsignedDecimals) {
    // The flag decides how the same bits are written: signed reads them as a two's-complement int,
    // so 0xFFFFFFFF gives "-1", and unsigned gives "4294967295".
    EXPECT_EQ(int_field::Format(static_cast<UINT>(-1), true), "-1");
    EXPECT_EQ(int_field::Format(static_cast<UINT>(-1), false), "4294967295");
    EXPECT_EQ(int_field::Format(0x80000000u, true), "-2147483648");
    EXPECT_EQ(int_field::Format(2147483647u, true), "2147483647");
    EXPECT_EQ(int_field::Format(0, false), "0");
    // What is written reads back as the same value.
    for (UINT v : {0u, 1u, 2147483647u, 0x80000000u, 4294967295u}) {
        // Each edge of both ranges, written and read back with the same flag, returns its bits
        // unchanged.
        EXPECT_EQ(int_field::Parse(int_field::Format(v, true), true), v) << v;
        EXPECT_EQ(int_field::Parse(int_field::Format(v, false), false), v) << v;
    }
}

}  // namespace
