// Replacing a whole file on Windows: the new text on success; on any failure, or for a folder in
// the file's place, the old file whole, no temporary file left and the reason given.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/initext/atomic_file.h"
#include "tests/support/test_folders.h"

namespace {

namespace fs = std::filesystem;

// kOld uses CR LF line ends and is shorter than kNew. After a failure the file must read back as
// exactly these bytes, so no byte of the longer new text may have reached it.
constexpr char kOld[] = "[X Axis]\r\nAxis=2\r\n";
// kNew uses bare LF ends and is longer than kOld. A replacement that kept any tail of the old
// file, or turned LF into CR LF, would fail the byte-for-byte comparison.
constexpr char kNew[] = "[X Axis]\nAxis=3\nFlip=1\n; a longer text than the old one\n";

// Each Folder is a fresh temporary folder, and it is removed with everything in it when the object
// goes. Copying is deleted so that two objects never remove the same folder.
class Folder {
  public:
    Folder() : path_(MakeTemporaryFolder("doz-replace")) {}
    ~Folder() {
        // The error_code overload reports failure instead of throwing. Destructors are noexcept,
        // so a throw here would end the whole test run.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const fs::path& Path() const { return path_; }
    // Sorting gives a fixed order to compare against. Any temporary file that ReplaceFileText left
    // beside the target shows up here as an extra name.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    fs::path path_;
};

// Binary mode stops text-mode translation from turning CR LF into LF, so the comparisons see the
// file's exact bytes.
std::string Read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Installs the fault hooks for the replace path and clears them with an empty ReplaceFileFaults
// when it goes out of scope. The hooks therefore never outlive the block that needs them.
struct Faults {
    explicit Faults(initext::ReplaceFileFaults faults) {
        initext::SetReplaceFileFaults(std::move(faults));
    }
    ~Faults() { initext::SetReplaceFileFaults({}); }
};

TEST(ReplaceFileTextWin32, WritesTheWholeTextAndKeepsTheOldAttributes) {
    // attributes is applied to the old file only when oldThere is set. The new-file case has no
    // old file, so it expects neither the read-only nor the hidden bit afterwards.
    const struct {
        const char* what;
        bool oldThere;
        DWORD attributes;
    } cases[] = {
        {"new file", false, 0},
        {"replaced file", true, FILE_ATTRIBUTE_ARCHIVE},
        {"read-only file, whose folder allows it", true, FILE_ATTRIBUTE_READONLY},
        {"hidden file", true, FILE_ATTRIBUTE_HIDDEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        const fs::path file = folder.Path() / "brisko.ini";
        if (c.oldThere) {
            std::ofstream(file, std::ios::binary) << kOld;
            // SetFileAttributesA returns nonzero on success. If it fails, the attribute check
            // below would prove nothing, so the case stops.
            ASSERT_TRUE(SetFileAttributesA(file.string().c_str(), c.attributes));
        }
        // An empty string means success. A failure returns "path: reason", as the next test shows.
        EXPECT_EQ(initext::ReplaceFileText(file.string(), kNew), "");
        EXPECT_EQ(Read(file), kNew) << "line ends are kept as given, never made CR LF";
        const DWORD now = GetFileAttributesA(file.string().c_str());
        // Only the read-only and hidden bits must carry over from the old file. Other bits, such
        // as archive, are masked out and not pinned down.
        EXPECT_EQ(now & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
                  c.attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
        // Resets the file to plain attributes, so the folder cleanup at the end of this iteration
        // meets an ordinary file in every case.
        SetFileAttributesA(file.string().c_str(), FILE_ATTRIBUTE_NORMAL);
        // Exactly one entry means any temporary file was made and then moved or removed within
        // this folder.
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"brisko.ini"});
    }
}

TEST(ReplaceFileTextWin32, FailureLeavesTheOldFileWholeAndNoTemporaryFile) {
    // The lambdas capture calls by reference, and each case expects exactly one hook call. The
    // library must therefore give up at the first failed write or rename, not retry.
    int calls = 0;
    // Sets errno to ENOSPC and returns -1. The expected reason is strerror(ENOSPC), so the message
    // must carry the errno of the failed write.
    const auto fullDisk = [&](int, const char*, std::size_t) -> long {
        ++calls;
        errno = ENOSPC;
        return -1;
    };
    // A write that returns 0 makes no progress and sets no errno. The case expects the reason
    // strerror(EIO) instead.
    const auto nothingWritten = [&](int, const char*, std::size_t) -> long {
        ++calls;
        return 0;
    };
    // Installed as the second member of ReplaceFileFaults. The cases use it as the rename fault,
    // and it returns true.
    const auto renameFails = [&] {
        ++calls;
        return true;
    };
    const struct {
        const char* what;
        initext::ReplaceFileFaults faults;
        bool readOnly;
        std::string reason;
        int calls;
    } cases[] = {
        {"full disk", {fullDisk, nullptr}, false, std::strerror(ENOSPC), 1},
        {"write of nothing", {nothingWritten, nullptr}, false, std::strerror(EIO), 1},
        {"failed rename", {nullptr, renameFails}, false, std::strerror(EIO), 1},
        // Read-only and the move fails: the old file is read-only still, and the temporary
        // file (read-only too) is gone.
        {"read-only file, failed rename", {nullptr, renameFails}, true, std::strerror(EIO), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        const fs::path file = folder.Path() / "brisko.ini";
        // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file's attributes change or the replace runs.
        std::ofstream(file, std::ios::binary) << kOld;
        if (c.readOnly) {
            ASSERT_TRUE(SetFileAttributesA(file.string().c_str(), FILE_ATTRIBUTE_READONLY));
        }
        // Reset here because the lambdas outlive each case and keep counting across iterations.
        calls = 0;
        std::string error;
        {
            // The inner block ends before the checks, so the hooks are gone before the next case
            // and before anything else touches the file.
            const Faults faults(c.faults);
            error = initext::ReplaceFileText(file.string(), kNew);
        }
        // The message starts with the path exactly as passed in, then ": " and the reason.
        EXPECT_EQ(error, file.string() + ": " + c.reason);
        if (c.readOnly) {
            EXPECT_TRUE(GetFileAttributesA(file.string().c_str()) & FILE_ATTRIBUTE_READONLY);
            // A read-only file must stay read-only after a failed move. The bit is then cleared so
            // the folder's cleanup meets an ordinary file.
            SetFileAttributesA(file.string().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        EXPECT_EQ(calls, c.calls);
        // Old text byte for byte, CR LF ends included. No partial write of kNew may show.
        EXPECT_EQ(Read(file), kOld);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"brisko.ini"});
    }
}

// A folder at the target path is refused with "not a regular file". The folder must still be
// there, and no other entry may appear beside it.
TEST(ReplaceFileTextWin32, RefusesAFolderInTheFilesPlace) {
    Folder folder;
    const fs::path file = folder.Path() / "brisko.ini";
    fs::create_directory(file);
    EXPECT_EQ(initext::ReplaceFileText(file.string(), kNew),
              file.string() + ": not a regular file");
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"brisko.ini"});
}

// The folder where the temporary file goes. A bare name gives ".". A drive-relative "C:brisko.ini"
// gives "C:" alone. A root keeps its separator ("C:\" and "\"). A mixed path splits at the last
// slash of either kind: "C:/Doz/sub\brisko.ini" gives "C:/Doz/sub".
TEST(ReplaceFileTextWin32, ReplacementFolderKnowsDrivesAndBothSlashes) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"brisko.ini", "."},
        {"C:brisko.ini", "C:"},
        {"C:\\brisko.ini", "C:\\"},
        {"\\brisko.ini", "\\"},
        {"C:\\Doz\\brisko.ini", "C:\\Doz"},
        {"C:/Doz/sub\\brisko.ini", "C:/Doz/sub"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(initext::ReplacementFolder(c.path), c.folder) << c.path;
    }
}

}  // namespace
