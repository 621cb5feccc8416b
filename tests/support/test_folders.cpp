/*
 * Gives each test process a private folder tree in the system temporary folder and points the
 * home, XDG and APPDATA variables into it. TestFolders builds the tree under a randomly named
 * root, and its destructor deletes it; ProcessFolders keeps one instance from its first call,
 * which must come before anything reads those variables.
 */
#include "tests/support/test_folders.h"

#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "tests/support/environment.h"

std::filesystem::path MakeTemporaryFolder(const std::string& prefix) {
    namespace fs = std::filesystem;
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    // The bound drops the string's terminating null, so indices run 0..35 over the 36 letters and
    // digits.
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
    for (int tries = 0; tries < 100; ++tries) {
        std::string name = prefix + "-";
        for (int i = 0; i < 6; ++i) name += kLetters[letter(random)];
        const fs::path folder = fs::temp_directory_path() / name;
        std::error_code error;
        if (fs::create_directory(folder, error)) return folder;  // false: it was there already
        // A real error, such as an unwritable temporary folder, ends the retries at once.
        if (error) break;
    }
    throw std::runtime_error("cannot make a temporary folder for " + prefix);
}

TestFolders::TestFolders() {
    root_ = MakeTemporaryFolder("doz-test");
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
        {"APPDATA", Config()},  // the configuration folder on Windows
    };
    for (const auto& [name, value] : variables) SetEnvironment(name, value.string());
}

TestFolders::~TestFolders() {
    std::error_code ignored;
    // Errors are swallowed so a destructor run at exit never throws.
    std::filesystem::remove_all(root_, ignored);
}

const TestFolders& ProcessFolders() {
    static const TestFolders folders;  // its destructor runs at exit, also after std::exit
    return folders;
}
