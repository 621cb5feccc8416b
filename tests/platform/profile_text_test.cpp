#include "platform/profile_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"
#include "platform/profile.h"

namespace {

using profile_text::ParseInt;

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

// The backend's operations on a file with the faults fuzzing found: lone CR line ends, two CRs
// before a line feed, a NUL inside a value.
TEST(ProfileOperations, ReadAndWriteFollowTheTextRules) {
    using namespace std::string_literals;
    headless::Reset();
    const std::string path = "/prog/brisko.ini";
    headless::SetFileText(path, "[S]\rA=1\rB=ab\0cd\r[T]\r\nC=1\r\r\n"s);

    char buffer[40];
    EXPECT_EQ(GetPrivateProfileStringA("S", "B", "", buffer, sizeof buffer, path.c_str()), 2u);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(GetPrivateProfileIntA("S", "A", 7, path.c_str()), 1u);
    headless::SetFileText("/prog/nul.ini", "[S]\nB=ab\0cd\n"s);
    EXPECT_EQ(GetPrivateProfileStringA("S", "B", "", buffer, sizeof buffer, "/prog/nul.ini"), 2u);

    ASSERT_TRUE(WritePrivateProfileStringA("S", "A", "2", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("T", "C", "3", path.c_str()));
    EXPECT_EQ(headless::FileText(path), "[S]\rA=2\rB=ab\0cd\r[T]\r\nC=3\r\r\n"s);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "A", "1\n[U]", path.c_str()));
    EXPECT_EQ(headless::FileText(path), "[S]\rA=2\rB=ab\0cd\r[T]\r\nC=3\r\r\n"s);
    headless::Reset();
}

}  // namespace
