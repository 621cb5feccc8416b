/*
 * Runs the integer parsing rule and the shared profile operation cases against the headless
 * backend, whose in-memory files headless::SetFileText fills and headless::FileText reads back.
 * Each profile test starts with headless::Reset, so no file or read-only mark from an earlier test
 * is seen.
 */
#include "platform/profile_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"
#include "platform/profile.h"
#include "tests/platform/profile_operations_case.h"

namespace {

using profile_text::ParseInt;

// Texts beyond the 32-bit range clamp to the nearer end instead of wrapping, so 99999999999 reads
// as INT32_MAX. Leading blanks are skipped and reading stops at the first non-digit, so " 12abc"
// is 12, and a text with no digits reads as 0.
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

TEST(ProfileOperations, ReadAndWriteFollowTheTextRules) {
    headless::Reset();
    CheckProfileOperationsKeepTheTextRules("/prog/brisko.ini", headless::SetFileText,
                                           headless::FileText);
    // Only the value's characters before a NUL are copied and counted.
    headless::SetFileText("/prog/nul.ini", std::string("[S]\nB=ab\0cd\n", 13));
    char buffer[40];
    // The explicit length 13 keeps the bytes after the NUL in the file; the read returns 2, the
    // length of "ab", here with LF line ends where the shared case used CRs.
    EXPECT_EQ(GetPrivateProfileStringA("S", "B", "", buffer, sizeof buffer, "/prog/nul.ini"), 2u);
    headless::Reset();
}

TEST(ProfileOperations, TooLargeFileIsNeitherReadNorWritten) {
    headless::Reset();
    CheckTooLargeFileIsNeitherReadNorWritten("/prog/brisko.ini", headless::SetFileText,
                                             headless::FileText);
}

TEST(ProfileOperations, ReadOnlyFileRefusesWritesAndStaysWhole) {
    headless::Reset();
    const std::string path = "/prog/brisko.ini";
    CheckReadOnlyWritesFailAndKeepTheFile(path, headless::SetFileText, headless::FileText,
                                          [&](bool on) { headless::SetReadOnly(path, on); });
    // A file that is not there yet is not made.
    headless::SetReadOnly("/prog/new.ini", true);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "A", "1", "/prog/new.ini"));
    // The refused write must also leave nothing behind at the missing path.
    EXPECT_FALSE(headless::FileExists("/prog/new.ini"));
    headless::Reset();
}

}  // namespace
