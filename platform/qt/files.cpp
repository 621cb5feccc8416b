// Qt backend: profile files and the program file's path.
// Implements: GetModuleFileNameA, GetPrivateProfileIntA, GetPrivateProfileStringA,
// WritePrivateProfileStringA, dozLockProfile, dozUnlockProfile, dozProfileTooLarge,
// dozProfileFolderWritable, dozUserProfilePath, CopyFileA.
// The text rules are the shared ones of lib/initext and profile_text. A write builds the whole new
// text and replaces the file with it through initext::ReplaceFileText (a temporary file
// "<file>.XXXXXX" beside it, flushed and renamed over it), so a killed writer leaves the old or
// the new text whole; reads open only the file's own name, so a temporary file left behind is
// never taken for it. Paths are the system's bytes throughout, never decoded: a folder whose name
// is not UTF-8 is as good as any other.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "lib/initext/atomic_file.h"
#include "lib/initext/ini_text.h"
#include "lib/initext/user_config.h"
#include "platform/profile.h"
#include "platform/profile_text.h"
#include "platform/qt/qt_backend.h"

namespace {

// What reading a file found: no file, a file it cannot take (unreadable, not a regular file,
// too large), or the file's text.
struct FileText {
    enum class Found { Missing, Unusable, Text } found = Found::Missing;
    std::string text;
};

FileText ReadFile(const char* path) {
    // Not blocking: a pipe in the file's place must not hold start-up up.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        return {missing ? FileText::Found::Missing : FileText::Found::Unusable, {}};
    }
    FileText read{FileText::Found::Unusable, {}};
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        !profile_text::TooLarge(static_cast<std::uint64_t>(info.st_size))) {
        // Room for what fstat said and one byte more, which tells a file that grew since.
        std::string text(std::min<std::uint64_t>(info.st_size, profile_text::kMaxFileSize) + 1,
                         '\0');
        std::size_t done = 0;
        long n = 0;
        while ((n = ::read(fd, text.data() + done, text.size() - done)) != 0) {
            if (n < 0 && errno != EINTR) break;
            if (n > 0) done += static_cast<std::size_t>(n);
            if (done == text.size()) {
                if (profile_text::TooLarge(done)) break;
                text.resize(profile_text::kMaxFileSize + 1);
            }
        }
        if (n == 0) {
            text.resize(done);
            read = {FileText::Found::Text, std::move(text)};
        }
    }
    ::close(fd);
    return read;
}

std::optional<std::string> Value(const char* section, const char* key, const char* path) {
    if (section == nullptr || key == nullptr || path == nullptr) return std::nullopt;
    FileText read = ReadFile(path);
    if (read.found != FileText::Found::Text) return std::nullopt;
    // Start-up reads some twenty keys: the text is split once for all of them, and again only
    // when the file holds another text.
    struct Parsed {
        std::string path;
        std::string text;
        initext::Keys keys{""};
    };
    static Parsed parsed;
    if (parsed.path != path || parsed.text != read.text) {
        parsed.keys = initext::Keys(read.text);
        parsed.path = path;
        parsed.text = std::move(read.text);
    }
    return parsed.keys.Find(section, key);
}

// Whether this process may write the file and make files in its folder (checked as file access
// is, with the effective ids).
bool FolderWritable(const char* path) {
    return ::faccessat(AT_FDCWD, initext::ReplacementFolder(path).c_str(), W_OK | X_OK,
                       AT_EACCESS) == 0;
}

bool Writable(const char* path) {
    return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0 && FolderWritable(path);
}

DWORD CopyCut(const std::string& text, char* buffer, DWORD size) {
    return static_cast<DWORD>(profile_text::CopyCut(text, buffer, size));
}

// The program file as the system names it, byte for byte.
std::string ProgramFile() {
    std::string path(4096, '\0');
    const long n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(n));
    return path;
}

}  // namespace

DWORD GetModuleFileNameA(HINSTANCE, char* buffer, DWORD size) {
    const std::string& moved = dozqt::Backend().modulePath;
    const std::string path = !moved.empty() ? moved : ProgramFile();
    const DWORD copied = CopyCut(path, buffer, size);
    return path.size() < size ? copied : 0;
}

UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                           const char* path) {
    const auto value = Value(section, key, path);
    return value ? profile_text::ParseInt(*value) : static_cast<UINT>(defaultValue);
}

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size, const char* path) {
    const auto value = Value(section, key, path);
    return CopyCut(value ? *value : std::string(defaultValue != nullptr ? defaultValue : ""),
                   buffer, size);
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* path) {
    if (section == nullptr || key == nullptr || value == nullptr || path == nullptr) return FALSE;
    const FileText old = ReadFile(path);
    // A file that is there but cannot be read is left alone, not replaced by the one new key.
    if (old.found == FileText::Found::Unusable) return FALSE;
    const auto text = initext::Set(old.text, section, key, value);
    // Nor is a file made that no read would take.
    if (!text || profile_text::TooLarge(text->size())) return FALSE;
    if (old.found == FileText::Found::Text) {
        // A read-only file is not replaced, though its folder would allow it. A write that changes
        // nothing leaves the file as it is (a close that finds every value as stored then costs no
        // disk flush), and answers as a rewrite would.
        if (!Writable(path)) return FALSE;
        if (*text == old.text) return TRUE;
    }
    return initext::ReplaceFileText(path, *text).empty() ? TRUE : FALSE;
}

// The lock is on "<file>.lock", not on the file, which every write replaces. The system drops it
// when the process ends, however it ends, so a lock file left behind stops nobody; it is never
// removed, since a removal could let two processes lock two different files of one name.
BOOL dozLockProfile(const char* path) {
    if (path == nullptr) return FALSE;
    auto& locks = dozqt::Backend().profileLocks;
    if (locks.contains(path)) return TRUE;
    const std::string name = std::string(path) + ".lock";
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);  // another user's lock file
    if (fd < 0) return TRUE;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? FALSE : TRUE;
    }
    locks.emplace(path, fd);
    return TRUE;
}

void dozUnlockProfile(const char* path) {
    if (path == nullptr) return;
    auto& locks = dozqt::Backend().profileLocks;
    const auto lock = locks.find(path);
    if (lock == locks.end()) return;
    ::close(lock->second);
    locks.erase(lock);
}

BOOL dozProfileTooLarge(const char* path) {
    struct stat info {};
    return path != nullptr && ::stat(path, &info) == 0 && S_ISREG(info.st_mode) &&
                   profile_text::TooLarge(static_cast<std::uint64_t>(info.st_size))
               ? TRUE
               : FALSE;
}

BOOL dozProfileFolderWritable(const char* path) {
    return path != nullptr && FolderWritable(path) ? TRUE : FALSE;
}

DWORD dozUserProfilePath(const char* name, char* buffer, DWORD size) {
    if (buffer == nullptr || size == 0) return 0;
    buffer[0] = '\0';
    if (name == nullptr) return 0;
    const std::string path = initext::UserConfigPath(name);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // With no home there is no per-user folder, only the working folder, which is no home.
    if (folder.empty() || path.size() >= size) return 0;
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (!std::filesystem::is_directory(folder, failed)) return 0;
    return CopyCut(path, buffer, size);
}

BOOL CopyFileA(const char* existing, const char* newFile, BOOL failIfExists) {
    if (existing == nullptr || newFile == nullptr) return FALSE;
    const FileText old = ReadFile(existing);
    if (old.found != FileText::Found::Text) return FALSE;
    struct stat info {};
    if (failIfExists && ::lstat(newFile, &info) == 0) return FALSE;
    return initext::ReplaceFileText(newFile, old.text).empty() ? TRUE : FALSE;
}

#ifdef DOZ_TEST_HOOKS
namespace dozqt {

void SetModulePath(const std::string& path) {
    Backend().modulePath = path;
}

}  // namespace dozqt
#endif
