// The Windows backend's profile operations on real files, under the shared cases every backend
// passes: the text rules, a read-only file, the size limit; the copy, folder check and user's
// folder that a per-user settings copy stands on; the lock that keeps a second instance off the
// file; the program file's path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/file_access.h"
#include "tests/platform/profile_operations_case.h"
#include "tests/support/test_folders.h"

namespace {

namespace fs = std::filesystem;

void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Get(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// On Windows the runtime turns the owner's write permission into the read-only attribute.
void SetReadOnly(const std::string& path, bool readOnly) {
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_write,
                    readOnly ? fs::perm_options::remove : fs::perm_options::add, ignored);
}

class Win32ProfileTest : public ::testing::Test {
  protected:
    void TearDown() override {
        SetReadOnly(path, false);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    const fs::path folder = MakeTemporaryFolder("doz-win32-profile");
    const std::string path = (folder / "brisko.ini").string();
};

TEST_F(Win32ProfileTest, KeepsTheTextRulesAsTheOtherBackendsDo) {
    CheckProfileOperationsKeepTheTextRules(path, Put, Get);
    // Nothing but the file itself is left in the folder: no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(Win32ProfileTest, ReadOnlyWritesFailAndKeepTheFile) {
    CheckReadOnlyWritesFailAndKeepTheFile(path, Put, Get, [&](bool readOnly) {
        SetReadOnly(path, readOnly);
        ASSERT_EQ(fs::status(path).permissions() & fs::perms::owner_write,
                  readOnly ? fs::perms::none : fs::perms::owner_write);
    });
}

TEST_F(Win32ProfileTest, TooLargeFileIsNeitherReadNorWritten) {
    CheckTooLargeFileIsNeitherReadNorWritten(path, Put, Get);
}

TEST_F(Win32ProfileTest, AMissingFileReadsDefaultsAndIsMadeByAWrite) {
    char buffer[8];
    EXPECT_EQ(GetPrivateProfileStringA("S", "A", "dflt", buffer, sizeof buffer, path.c_str()), 4u);
    EXPECT_EQ(GetPrivateProfileIntA("S", "A", -3, path.c_str()), static_cast<UINT>(-3));
    EXPECT_FALSE(dozProfileTooLarge(path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("S", "A", "1", path.c_str()));
    EXPECT_EQ(Get(path), "[S]\nA=1\n");
    // A folder in the file's place is neither read nor replaced.
    const std::string inFolder = (folder / "sub").string();
    fs::create_directory(inFolder);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "A", "1", inFolder.c_str()));
    EXPECT_TRUE(fs::is_directory(inFolder));
}

// The copy is whole or nothing, keeps an existing file when asked to, and leaves no probe file
// behind the folder check.
TEST_F(Win32ProfileTest, CopiesWholeAndTellsAWritableFolder) {
    EXPECT_TRUE(dozProfileFolderWritable(path.c_str()));
    EXPECT_FALSE(dozProfileFolderWritable((folder / "missing" / "brisko.ini").string().c_str()));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 0);

    const std::string copy = (folder / "copy.ini").string();
    EXPECT_FALSE(CopyFileA(path.c_str(), copy.c_str(), TRUE));  // nothing to copy
    EXPECT_FALSE(fs::exists(copy));
    Put(path, "[S]\r\nA=1\r\n");
    ASSERT_TRUE(CopyFileA(path.c_str(), copy.c_str(), TRUE));
    EXPECT_EQ(Get(copy), "[S]\r\nA=1\r\n");
    Put(path, "[S]\nA=2\n");
    EXPECT_FALSE(CopyFileA(path.c_str(), copy.c_str(), TRUE));
    EXPECT_EQ(Get(copy), "[S]\r\nA=1\r\n");
    EXPECT_TRUE(CopyFileA(path.c_str(), copy.c_str(), FALSE));
    EXPECT_EQ(Get(copy), "[S]\nA=2\n");
}

TEST_F(Win32ProfileTest, TheUsersFolderIsMadeUnderAppData) {
    char own[1024];
    const std::string expected = std::string(std::getenv("APPDATA")) + "\\Doz\\brisko.ini";
    EXPECT_EQ(dozUserProfilePath("brisko.ini", own, 8), 0u);  // does not fit
    ASSERT_EQ(dozUserProfilePath("brisko.ini", own, sizeof own), expected.size());
    EXPECT_EQ(std::string(own), expected);
    EXPECT_TRUE(fs::is_directory(fs::path(expected).parent_path()));
}

// One holder at a time: a second lock on the file (as another instance would take) is refused
// while the profile is locked, and taken once it is unlocked.
TEST_F(Win32ProfileTest, TheProfileLockKeepsASecondHolderOff) {
    const std::string lockFile = path + ".lock";
    ASSERT_TRUE(dozLockProfile(path.c_str()));
    EXPECT_TRUE(dozLockProfile(path.c_str()));  // held already, by this process
    std::intptr_t second = 0;
    EXPECT_EQ(file_access::TakeLock(lockFile, second), file_access::Lock::HeldElsewhere);
    dozUnlockProfile(path.c_str());
    ASSERT_EQ(file_access::TakeLock(lockFile, second), file_access::Lock::Taken);
    EXPECT_FALSE(dozLockProfile(path.c_str()));
    file_access::ReleaseLock(second);
    EXPECT_TRUE(dozLockProfile(path.c_str()));
    dozUnlockProfile(path.c_str());
}

TEST(Win32ProgramFileTest, IsTheRunningProgramAndZeroWhenItDoesNotFit) {
    char module[4096];
    const DWORD length = GetModuleFileNameA(nullptr, module, sizeof module);
    ASSERT_GT(length, 4u);
    EXPECT_EQ(std::string(module).size(), length);
    EXPECT_EQ(std::string(module + length - 4), ".exe");
    EXPECT_TRUE(fs::exists(module));
    char tooSmall[4];
    EXPECT_EQ(GetModuleFileNameA(nullptr, tooSmall, sizeof tooSmall), 0u);
}

}  // namespace
