// Replacing a whole file: the new text and the old owner and permissions on success; on any
// failure, or for what is not a regular file, the old file whole, no temporary file left and the
// reason given.
#include "lib/initext/atomic_file.h"

#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kOld[] = "[X Axis]\nAxis=2\n";
constexpr char kNew[] = "[X Axis]\nAxis=3\nFlip=1\n; a longer text than the old one\n";

// A folder of its own directly under the system's temporary folder, so that an ordinary user
// can reach it when the test runs as root and drops to one (see Unwritable).
class Folder {
  public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "doz-replace-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const fs::path& Path() const { return path_; }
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

void Put(const fs::path& path, const std::string& text, mode_t mode) {
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

std::string Read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

mode_t ProcessMask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The folder refuses new files for as long as this lives: by its mode, and when the test runs as
// root (whom modes do not stop) by checking file access as an ordinary user that owns the folder.
class Unwritable {
  public:
    explicit Unwritable(const fs::path& folder) : folder_(folder) {
        if (::geteuid() == 0) {
            constexpr uid_t kNobody = 65534;
            owned_ = ::chown(folder.c_str(), kNobody, kNobody) == 0;
            ::setfsuid(kNobody);
        }
        ::chmod(folder.c_str(), 0555);
    }
    ~Unwritable() {
        if (::geteuid() == 0) ::setfsuid(0);
        ::chmod(folder_.c_str(), 0700);
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;
    bool Works() const { return ::geteuid() != 0 || owned_; }

  private:
    fs::path folder_;
    bool owned_ = false;
};

// Ends the injected faults however the test ends.
struct Faults {
    explicit Faults(initext::ReplaceFileFaults faults) {
        initext::SetReplaceFileFaults(std::move(faults));
    }
    ~Faults() { initext::SetReplaceFileFaults({}); }
};

TEST(ReplaceFileText, WritesTheWholeTextAndKeepsTheOldPermissions) {
    // Writes of at most 3 bytes, every other one interrupted before it starts.
    int calls = 0;
    const std::function<long(int, const char*, std::size_t)> dribble =
        [&](int fd, const char* data, std::size_t size) -> long {
        if (++calls % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        return ::write(fd, data, std::min<std::size_t>(size, 3));
    };
    const struct {
        const char* what;
        bool oldThere;
        mode_t oldMode;
        bool throughLink;
        bool dribbling;
    } cases[] = {
        {"new file", false, 0, false, false},
        {"replaced file", true, 0640, false, false},
        {"read-only file, whose folder allows it", true, 0444, false, false},
        {"short and interrupted writes", true, 0600, false, true},
        {"file named by a symbolic link", true, 0604, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        ASSERT_FALSE(folder.Path().empty());
        const fs::path file = folder.Path() / "brisko.ini";
        if (c.oldThere) Put(file, kOld, c.oldMode);
        fs::path named = file;
        if (c.throughLink) {
            named = folder.Path() / "link.ini";
            fs::create_symlink(file.filename(), named);
        }
        calls = 0;
        initext::ReplaceFileFaults injected;
        if (c.dribbling) injected.write = dribble;
        const Faults faults(injected);

        EXPECT_EQ(initext::ReplaceFileText(named.string(), kNew), "");
        EXPECT_EQ(Read(file), kNew);
        EXPECT_EQ(ModeOf(file), c.oldThere ? c.oldMode : 0666 & ~ProcessMask());
        if (c.dribbling) {
            // Three bytes a write, and one interruption between each two.
            const int writes = static_cast<int>((std::strlen(kNew) + 2) / 3);
            EXPECT_EQ(calls, 2 * writes - 1);
        }
        EXPECT_EQ(fs::is_symlink(named), c.throughLink);
        EXPECT_EQ(folder.Names().size(), c.throughLink ? 2u : 1u) << "a temporary file was left";
    }
}

TEST(ReplaceFileText, FailureLeavesTheOldFileWholeAndNoTemporaryFile) {
    int calls = 0;
    const struct {
        const char* what;
        initext::ReplaceFileFaults faults;
        bool unwritableFolder;
        const char* reason;
        int calls;  // of the injected fault
    } cases[] = {
        {"full disk",
         {[&](int, const char*, std::size_t) -> long {
              ++calls;
              errno = ENOSPC;
              return -1;
          },
          nullptr},
         false,
         "No space left on device",
         1},
        // Nothing written and no reason: a failure, not a loop that never ends.
        {"write of nothing",
         {[&](int, const char*, std::size_t) -> long {
              ++calls;
              return 0;
          },
          nullptr},
         false,
         "Input/output error",
         1},
        {"failed rename",
         {nullptr,
          [&] {
              ++calls;
              return true;
          }},
         false,
         "Input/output error",
         1},
        {"unwritable folder", {}, true, "Permission denied", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        ASSERT_FALSE(folder.Path().empty());
        const fs::path file = folder.Path() / "brisko.ini";
        Put(file, kOld, 0640);
        calls = 0;
        std::string error;
        {
            const Faults faults(c.faults);
            if (c.unwritableFolder) {
                const Unwritable unwritable(folder.Path());
                ASSERT_TRUE(unwritable.Works());
                error = initext::ReplaceFileText(file.string(), kNew);
            } else {
                error = initext::ReplaceFileText(file.string(), kNew);
            }
        }
        EXPECT_EQ(error, file.string() + ": " + c.reason);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(Read(file), kOld);
        EXPECT_EQ(ModeOf(file), 0640u);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"brisko.ini"});
    }
}

// What is not a regular file is never replaced: a link to a device, to a pipe or to nothing,
// or a pipe in the file's place. The write is refused and everything stays as it was. The device
// is a null device made in the test's folder (as root), so that a writer which did replace it
// could not harm the system's /dev/null.
TEST(ReplaceFileText, RefusesWhatIsNotARegularFile) {
    enum class Named { LinkToDevice, LinkToPipe, LinkToNothing, Pipe };
    const struct {
        const char* what;
        Named named;
        const char* reason;
    } cases[] = {
        {"link to a device", Named::LinkToDevice, "node: not a regular file"},
        {"link to a pipe", Named::LinkToPipe, "node: not a regular file"},
        {"link to nothing", Named::LinkToNothing, "brisko.ini: No such file or directory"},
        {"pipe", Named::Pipe, "brisko.ini: not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.named == Named::LinkToDevice && ::geteuid() != 0) continue;  // mknod needs root
        Folder folder;
        ASSERT_FALSE(folder.Path().empty());
        const fs::path file = folder.Path() / "brisko.ini";
        const fs::path node = folder.Path() / (c.named == Named::Pipe ? "brisko.ini" : "node");
        if (c.named == Named::LinkToPipe || c.named == Named::Pipe) {
            ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0);
        }
        if (c.named == Named::LinkToDevice) {
            ASSERT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        }
        if (c.named != Named::Pipe) {
            fs::create_symlink(c.named == Named::LinkToNothing ? "gone" : "node", file);
        }
        const std::vector<std::string> before = folder.Names();

        const std::string error = initext::ReplaceFileText(file.string(), kNew);
        EXPECT_TRUE(error.ends_with(c.reason)) << error;
        EXPECT_EQ(folder.Names(), before);
        EXPECT_EQ(fs::is_symlink(file), c.named != Named::Pipe);
        if (c.named == Named::LinkToDevice) {
            EXPECT_TRUE(fs::is_character_file(node));
        } else if (c.named != Named::LinkToNothing) {
            EXPECT_TRUE(fs::is_fifo(node));
        }
    }
}

// The new file keeps the old one's owner and group, also when root writes it; a writer that may
// not give the file to its owner leaves it alone rather than take it over.
TEST(ReplaceFileText, KeepsTheOwnerOrRefuses) {
    if (::geteuid() != 0) GTEST_SKIP() << "making files of other users needs root";
    constexpr uid_t kOther = 4321;
    constexpr uid_t kNobody = 65534;
    const struct {
        const char* what;
        bool throughLink;
        bool asNobody;  // file access checked as an ordinary user that owns the folder
    } cases[] = {
        {"root writes another user's file", false, false},
        {"root writes it through a link", true, false},
        {"an ordinary user writes another user's file in its folder", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        ASSERT_FALSE(folder.Path().empty());
        const fs::path file = folder.Path() / "brisko.ini";
        Put(file, kOld, 0666);
        ASSERT_EQ(::chown(file.c_str(), kOther, kOther), 0);
        fs::path named = file;
        if (c.throughLink) {
            named = folder.Path() / "link.ini";
            fs::create_symlink(file.filename(), named);
        }
        std::string error;
        if (c.asNobody) {
            ASSERT_EQ(::chown(folder.Path().c_str(), kNobody, kNobody), 0);
            ::setfsuid(kNobody);
            error = initext::ReplaceFileText(named.string(), kNew);
            ::setfsuid(0);
        } else {
            error = initext::ReplaceFileText(named.string(), kNew);
        }
        EXPECT_EQ(error, c.asNobody ? file.string() + ": Operation not permitted" : "");
        EXPECT_EQ(Read(file), c.asNobody ? kOld : kNew);
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, kOther);
        EXPECT_EQ(info.st_gid, kOther);
        EXPECT_EQ(info.st_mode & 0777, 0666u);
        EXPECT_EQ(folder.Names().size(), c.throughLink ? 2u : 1u) << "a temporary file was left";
    }
}

}  // namespace
