#include "platform/profile_text.h"

#include <gtest/gtest.h>

namespace {

using profile_text::Find;
using profile_text::ParseInt;
using profile_text::Set;

TEST(ProfileText, WritesInOrderBuildTheFileSectionBySection) {
    std::string text;
    text = Set(text, "X Axis", "Axis", "1");
    text = Set(text, "X Axis", "Display", "0");
    text = Set(text, "Y Axis", "Axis", "2");
    text = Set(text, "Settings", "XPos", "100");
    text = Set(text, "X Axis", "Flip", "0");  // a new key goes at the end of its section
    EXPECT_EQ(text,
              "[X Axis]\nAxis=1\nDisplay=0\nFlip=0\n\n[Y Axis]\nAxis=2\n\n[Settings]\nXPos=100\n");
}

TEST(ProfileText, AnExistingKeyKeepsItsPlaceAndEveryOtherLineStays) {
    const std::string text =
        "; kept\r\n[general]\r\ncalibrated = 0\r\nother=x\r\n[Settings]\r\nXPos=3\r\n";
    const std::string changed = Set(text, "General", "Calibrated", "1");
    EXPECT_EQ(changed, "; kept\n[general]\nCalibrated=1\nother=x\n[Settings]\nXPos=3\n");
}

TEST(ProfileText, FindsKeysWithoutRegardToCaseOrBlanks) {
    const std::string text =
        "[X Axis]\n  fastspeed =  1e5  \n; Zero=9\nZero=\"32000\"\n[Y Axis]\nZero=1\n";
    EXPECT_EQ(Find(text, "x axis", "FastSpeed"), "1e5");
    EXPECT_EQ(Find(text, "X Axis", "Zero"), "32000");
    EXPECT_EQ(Find(text, "Y Axis", "Zero"), "1");
    EXPECT_FALSE(Find(text, "X Axis", "Range"));
    EXPECT_FALSE(Find(text, "Z Axis", "Zero"));
    EXPECT_FALSE(Find("", "X Axis", "Zero"));
}

TEST(ProfileText, IntegersReadBackAsWrittenAndHoldAtTheRangeEnds) {
    const std::pair<const char*, int> cases[] = {
        {"100", 100},
        {"-4", -4},
        {"+7", 7},
        {" 12abc", 12},
        {"abc", 0},
        {"", 0},
        {"65538", 65538},
        {"-2147483648", INT32_MIN},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(static_cast<int>(ParseInt(value)), expected) << value;
    }
}

}  // namespace
