/*
 * Checks how trace lines render arguments: texts quoted with C escapes, bytes outside printable
 * ASCII as two uppercase hex digits, a null pointer as NULL, and doubles with four decimals.
 */
#include "platform/trace_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(TraceText, QuotesTextsWithCEscapes) {
    const struct {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"Doz", "\"Doz\""},
        {"", "\"\""},
        {"a\nb\tc\rd", "\"a\\nb\\tc\\rd\""},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {"\x01\x7F\xE9", "\"\\x01\\x7F\\xE9\""},
    };
    for (const auto& c : cases) EXPECT_EQ(trace_text::Quote(c.text), c.quoted) << c.quoted;
    EXPECT_EQ(trace_text::Quote(nullptr), "NULL");
}

TEST(TraceText, WritesRealsWithFourDecimals) {
    EXPECT_EQ(trace_text::Real(84394.02323643), "84394.0232");
    // A value that rounds to the last decimal keeps its sign.
    EXPECT_EQ(trace_text::Real(-0.00005), "-0.0001");
    EXPECT_EQ(trace_text::Real(0.0), "0.0000");
    EXPECT_EQ(trace_text::Real(std::numeric_limits<double>::infinity()), "inf");
}

}  // namespace
