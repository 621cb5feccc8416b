// One run of the profile operations on a file that holds what fuzzing found troublesome (lone CR
// line ends, two CRs before a line feed, a NUL inside a value), for each backend's tests: both
// must read and write it alike. `put` gives the file its bytes, `get` reads them back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/profile.h"
#include "platform/profile_text.h"

template <typename Put, typename Get>
void CheckProfileOperationsKeepTheTextRules(const std::string& path, Put put, Get get) {
    using namespace std::string_literals;
    put(path, "[S]\rA=1\rB=ab\0cd\r[T]\r\nC=1\r\r\n"s);

    char buffer[40];
    EXPECT_EQ(GetPrivateProfileStringA("S", "B", "", buffer, sizeof buffer, path.c_str()), 2u);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(GetPrivateProfileIntA("S", "A", 7, path.c_str()), 1u);

    ASSERT_TRUE(WritePrivateProfileStringA("S", "A", "2", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("T", "C", "3", path.c_str()));
    const std::string written = "[S]\rA=2\rB=ab\0cd\r[T]\r\nC=3\r\r\n"s;
    EXPECT_EQ(get(path), written);
    // A value that would add lines of its own is refused and the file stays.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "A", "1\n[U]", path.c_str()));
    EXPECT_EQ(get(path), written);
}

// A settings file that cannot be written, for each backend's tests: every kind of write (a key
// set again, a new key, a new section) answers FALSE and leaves the file as it was, reads go on,
// and writes work again once it can be written. `readOnly(bool)` makes it so and undoes it.
template <typename Put, typename Get, typename ReadOnly>
void CheckReadOnlyWritesFailAndKeepTheFile(const std::string& path, Put put, Get get,
                                           ReadOnly readOnly) {
    const std::string text = "[X Axis]\r\nAxis=2\r\n; the operator's note\r\n";
    put(path, text);
    readOnly(true);
    EXPECT_FALSE(WritePrivateProfileStringA("X Axis", "Axis", "3", path.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("X Axis", "Flip", "1", path.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("Settings", "XPos", "-4", path.c_str()));
    EXPECT_EQ(GetPrivateProfileIntA("X Axis", "Axis", 7, path.c_str()), 2u);
    readOnly(false);
    EXPECT_EQ(get(path), text);
    EXPECT_TRUE(WritePrivateProfileStringA("X Axis", "Axis", "3", path.c_str()));
    EXPECT_EQ(get(path), "[X Axis]\r\nAxis=3\r\n; the operator's note\r\n");
}

// A file at the size limit and one a byte over it, for each backend's tests: the first is read
// and written as long as a write keeps it within the limit; the second is said to be too large,
// every key reads as its default and every write fails, leaving it byte for byte.
template <typename Put, typename Get>
void CheckTooLargeFileIsNeitherReadNorWritten(const std::string& path, Put put, Get get) {
    std::string atLimit = "[X Axis]\nAxis=2\n;";
    atLimit.resize(profile_text::kMaxFileSize, ' ');
    put(path, atLimit);
    EXPECT_FALSE(dozProfileTooLarge(path.c_str()));
    EXPECT_EQ(GetPrivateProfileIntA("X Axis", "Axis", 7, path.c_str()), 2u);
    EXPECT_TRUE(WritePrivateProfileStringA("X Axis", "Axis", "3", path.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("X Axis", "Flip", "1", path.c_str()));
    EXPECT_EQ(get(path), "[X Axis]\nAxis=3\n;" + atLimit.substr(17));

    const std::string over = atLimit + " ";
    put(path, over);
    EXPECT_TRUE(dozProfileTooLarge(path.c_str()));
    EXPECT_EQ(GetPrivateProfileIntA("X Axis", "Axis", 7, path.c_str()), 7u);
    char buffer[8];
    EXPECT_EQ(
        GetPrivateProfileStringA("X Axis", "Axis", "dflt", buffer, sizeof buffer, path.c_str()),
        4u);
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_FALSE(WritePrivateProfileStringA("X Axis", "Axis", "2", path.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("Y Axis", "Axis", "1", path.c_str()));
    EXPECT_EQ(get(path), over);
}
