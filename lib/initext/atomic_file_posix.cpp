// ReplaceFileText on POSIX systems: every system call of the replacement is in this file, so a
// Windows variant replaces this file alone.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "lib/initext/atomic_file.h"

namespace initext {
namespace {

#ifdef DOZ_TEST_HOOKS
ReplaceFileFaults& Faults() {
    static ReplaceFileFaults faults;
    return faults;
}
#endif

long WriteSome(int fd, const char* data, std::size_t size) {
#ifdef DOZ_TEST_HOOKS
    if (Faults().write) return Faults().write(fd, data, size);
#endif
    return ::write(fd, data, size);
}

bool RenameFails() {
#ifdef DOZ_TEST_HOOKS
    if (Faults().failRename && Faults().failRename()) {
        errno = EIO;
        return true;
    }
#endif
    return false;
}

// 0 when all of `text` went into the file, else the reason.
int WriteAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const long n = WriteSome(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0) {
            return EIO;  // no progress and no reason given: trying again could loop for ever
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// The file a symbolic link names, else `path`; empty when the link names nothing.
std::string FollowLink(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string target(real);
    std::free(real);
    return target;
}

// Makes "<path>.XXXXXX" afresh, as mkstemp does, but with the mode a new file gets from open()
// (what the process's mask leaves of 0666) rather than mkstemp's 0600. -1 with errno on failure.
int CreateTemporary(const std::string& path, std::string& name) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
    for (int tries = 0; tries < 100; ++tries) {
        name = path + ".";
        for (int i = 0; i < 6; ++i) name += kLetters[letter(random)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;  // errno is EEXIST
}

// The folder's own entry for the new file reaches the disk too. A file system that cannot flush
// folders still has the file replaced, so a failure here is not one of the replacement.
void FlushFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string ReplaceFileText(const std::string& path, std::string_view text) {
    const std::string target = FollowLink(path);
    if (target.empty()) return path + ": " + std::strerror(ENOENT);
    const auto failed = [&](int error) { return target + ": " + std::strerror(error); };
    // Only a regular file is replaced: a link to a device or a pipe would otherwise have a new
    // file put in its place.
    struct stat old {};
    const bool oldThere = ::stat(target.c_str(), &old) == 0;
    if (!oldThere && errno != ENOENT) return failed(errno);
    if (oldThere && !S_ISREG(old.st_mode)) return target + ": not a regular file";

    std::string temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0) return failed(errno);
    int error = 0;
    if (oldThere) {
        // The new file is the old one's owner's, or is not written: a write by root (or by a
        // member of the file's group) must not take another user's file over.
        struct stat made {};
        if (::fstat(fd, &made) != 0) {
            error = errno;
        } else if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
                   ::fchown(fd, old.st_uid, old.st_gid) != 0) {
            error = errno;
        }
        if (error == 0 && ::fchmod(fd, old.st_mode & 0777) != 0) error = errno;
    }
    if (error == 0) error = WriteAll(fd, text);
    if (error == 0 && ::fdatasync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && (RenameFails() || ::rename(temporary.c_str(), target.c_str()) != 0)) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failed(error);
    }
    FlushFolder(ReplacementFolder(target));
    return {};
}

std::string ReplacementFolder(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

#ifdef DOZ_TEST_HOOKS
void SetReplaceFileFaults(ReplaceFileFaults faults) {
    Faults() = std::move(faults);
}
#endif

}  // namespace initext
