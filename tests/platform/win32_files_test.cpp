// The Windows backend's profile operations on real files, under the shared cases every backend
// passes: the text rules, a read-only file, the size limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace
