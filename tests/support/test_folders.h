// Each test process works in folders of its own, so nothing in the user's home changes a result:
// a fresh temporary folder holds the home, the configuration folder and the program's folder, the
// environment points there, and the whole folder is removed when the process ends.
#pragma once

#include <filesystem>
#include <string>

// Makes a fresh folder "<prefix>-XXXXXX" in the system's temporary folder, as mkdtemp does.
// Throws when it cannot.
std::filesystem::path MakeTemporaryFolder(const std::string& prefix);

class TestFolders {
  public:
    // Makes the folders and points HOME, the XDG folders and APPDATA at them.
    TestFolders();
    // Removes the folders and everything in them.
    ~TestFolders();
    TestFolders(const TestFolders&) = delete;
    TestFolders& operator=(const TestFolders&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path Home() const { return root_ / "home"; }
    std::filesystem::path Config() const { return Home() / ".config"; }
    // Where the program file is taken to live, so its settings file is written beside it here.
    std::filesystem::path Program() const { return root_ / "program"; }

  private:
    std::filesystem::path root_;
};

// The folders of this test process, made on the first call and removed at exit.
const TestFolders& ProcessFolders();
