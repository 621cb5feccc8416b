// The file calls under the shared profile operations, on POSIX systems.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "lib/initext/atomic_file.h"
#include "platform/file_access.h"
#include "platform/profile_text.h"

namespace file_access {

FileText ReadProfileFile(const char* path) {
    // Not blocking: a pipe in the file's place must not hold start-up up.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        return {missing ? FileText::Found::Missing : FileText::Found::Unusable, {}};
    }
    // Starts as Unusable, so a failed fstat, a file that is not regular or too large, or a loop
    // left by break all report Unusable.
    FileText read{FileText::Found::Unusable, {}};
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        !profile_text::TooLarge(static_cast<std::uint64_t>(info.st_size))) {
        // Room for what fstat said and one byte more, which tells a file that grew since.
        std::string text(std::min<std::uint64_t>(info.st_size, profile_text::kMaxFileSize) + 1,
                         '\0');
        std::size_t done = 0;
        long n = 0;
        // Reads until end of file, retrying after EINTR. When the buffer fills, it grows once to
        // kMaxFileSize + 1; if the byte count is already too large, the loop stops with n nonzero.
        // For example, fstat says 10 bytes, so the buffer holds 11; if 11 bytes arrive, the file
        // grew and reading goes on.
        while ((n = ::read(fd, text.data() + done, text.size() - done)) != 0) {
            if (n < 0 && errno != EINTR) break;
            if (n > 0) done += static_cast<std::size_t>(n);
            if (done == text.size()) {
                if (profile_text::TooLarge(done)) break;
                text.resize(profile_text::kMaxFileSize + 1);
            }
        }
        // n is zero only when the loop reached end of file rather than breaking out.
        if (n == 0) {
            text.resize(done);
            read = {FileText::Found::Text, std::move(text)};
        }
    }
    ::close(fd);
    return read;
}

// Checked as file access is, with the effective ids.
bool FolderWritable(const char* path) {
    return ::faccessat(AT_FDCWD, initext::ReplacementFolder(path).c_str(), W_OK | X_OK,
                       AT_EACCESS) == 0;
}

bool MayReplace(const char* path) {
    // Replacing needs write access to the file itself and to the folder that receives the
    // replacement.
    return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0 && FolderWritable(path);
}

std::optional<std::uint64_t> PlainFileSize(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

std::string ProgramFile() {
    std::string path(4096, '\0');
    const long n = ::readlink("/proc/self/exe", path.data(), path.size());
    // A count that fills the whole buffer may be cut short, so it fails like an error, giving an
    // empty path.
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(n));
    return path;
}

bool Exists(const char* path) {
    struct stat info {};
    // lstat, so a dangling symbolic link still counts as existing.
    return ::lstat(path, &info) == 0;
}

Lock TakeLock(const std::string& name, std::intptr_t& lock) {
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);  // another user's lock file
    if (fd < 0) return Lock::NoLockFile;
    // Never waits: EWOULDBLOCK means another process holds the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Lock::HeldElsewhere : Lock::NoLockFile;
    }
    // The descriptor stays open while the lock is held; ReleaseLock closes it, which drops the
    // lock.
    lock = fd;
    return Lock::Taken;
}

void ReleaseLock(std::intptr_t lock) {
    ::close(static_cast<int>(lock));
}

}  // namespace file_access
