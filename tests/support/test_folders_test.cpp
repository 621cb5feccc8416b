// Every test program runs in fresh folders of its own: nothing of the user's home is read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "lib/initext/user_config.h"
#include "lib/plondu/axis_store.h"
#include "tests/support/test_folders.h"

namespace {

bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const auto relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

TEST(TestFoldersTest, HomeAndConfigurationAreFreshFoldersOfThisProcess) {
    // Read before anything here makes the folders: the test program's entry has made them.
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(home, nullptr);
    ASSERT_NE(config, nullptr);
    const TestFolders& folders = ProcessFolders();
    ASSERT_TRUE(std::filesystem::is_directory(folders.Root()));
    EXPECT_EQ(std::filesystem::path(home), folders.Home());
    EXPECT_EQ(std::filesystem::path(config), folders.Config());
    EXPECT_TRUE(std::filesystem::is_empty(folders.Config()));
    EXPECT_TRUE(std::filesystem::is_directory(folders.Program()));
    // The files the libraries read by default lie in there.
    EXPECT_TRUE(Inside(initext::UserConfigPath("controllers.ini"), folders.Config()));
    EXPECT_TRUE(Inside(PlonduAxisStorePath(), folders.Config()));
}

TEST(TestFoldersTest, AnotherSetIsAnotherFolderAndGoesWithIt) {
    std::filesystem::path root;
    {
        const TestFolders other;
        root = other.Root();
        EXPECT_NE(root, ProcessFolders().Root());
        EXPECT_TRUE(std::filesystem::is_directory(other.Config()));
    }
    EXPECT_FALSE(std::filesystem::exists(root));
}

}  // namespace
