#include "tests/support/test_folders.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

TestFolders::TestFolders() {
    std::string pattern = (std::filesystem::temp_directory_path() / "doz-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    }
    root_ = pattern;
    namespace fs = std::filesystem;
    const fs::path runtime = root_ / "runtime";
    for (const fs::path& folder :
         {Config(), root_ / "data", root_ / "cache", root_ / "state", Program(), runtime}) {
        fs::create_directories(folder);
    }
    // Qt insists that the runtime folder is the user's alone.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const std::pair<const char*, fs::path> variables[] = {
        {"HOME", Home()},
        {"XDG_CONFIG_HOME", Config()},
        {"XDG_DATA_HOME", root_ / "data"},
        {"XDG_CACHE_HOME", root_ / "cache"},
        {"XDG_STATE_HOME", root_ / "state"},
        {"XDG_RUNTIME_DIR", runtime},
    };
    for (const auto& [name, value] : variables) ::setenv(name, value.c_str(), 1);
}

TestFolders::~TestFolders() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

const TestFolders& ProcessFolders() {
    static const TestFolders folders;  // its destructor runs at exit, also after std::exit
    return folders;
}
