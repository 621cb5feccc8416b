// ReplaceFileText on Windows: a fresh temporary file beside the target, written whole and flushed,
// then moved over the target in one step with MoveFileExA, writing through to the disk. Every
// system call of the replacement is in this file (atomic_file_posix.cpp is its POSIX twin).
#include <windows.h>

#include <cerrno>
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

// The system's words for an error code, without the line end it adds.
std::string SystemReason(DWORD error) {
    char* text = nullptr;
    const DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = n > 0 && text ? std::string(text, n) : "error " + std::to_string(error);
    LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.')) {
        reason.pop_back();
    }
    return reason;
}

// Writes some of `data`; a count of bytes, or -1 with `reason` set.
long WriteSome(HANDLE file, const char* data, std::size_t size, std::string& reason) {
#ifdef DOZ_TEST_HOOKS
    if (Faults().write) {
        const long n = Faults().write(-1, data, size);  // no descriptor on this system
        if (n < 0) reason = std::strerror(errno);
        return n;
    }
#endif
    // Pieces of at most 1 GiB, which a DWORD count always holds.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, data, piece, &written, nullptr)) {
        reason = SystemReason(GetLastError());
        return -1;
    }
    return static_cast<long>(written);
}

bool RenameFails(std::string& reason) {
#ifdef DOZ_TEST_HOOKS
    if (Faults().failRename && Faults().failRename()) {
        reason = std::strerror(EIO);
        return true;
    }
#endif
    (void)reason;
    return false;
}

// True when all of `text` went into the file, else false with `reason` set.
bool WriteAll(HANDLE file, std::string_view text, std::string& reason) {
    std::size_t done = 0;
    while (done < text.size()) {
        const long n = WriteSome(file, text.data() + done, text.size() - done, reason);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0) {
            reason = std::strerror(EIO);  // no progress and no reason given: no endless loop
            return false;
        } else {
            return false;
        }
    }
    return true;
}

// Makes "<path>.XXXXXX" afresh; INVALID_HANDLE_VALUE with `reason` set on failure.
HANDLE CreateTemporary(const std::string& path, std::string& name, std::string& reason) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
    for (int tries = 0; tries < 100; ++tries) {
        name = path + ".";
        for (int i = 0; i < 6; ++i) name += kLetters[letter(random)];
        const HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            reason = SystemReason(error);
            return INVALID_HANDLE_VALUE;
        }
    }
    reason = SystemReason(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// What a replaced file keeps of the old one's attributes.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

}  // namespace

std::string ReplaceFileText(const std::string& path, std::string_view text) {
    // Only a file (or none yet) is replaced: a folder or a device keeps its place.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) return path + ": " + SystemReason(error);
    } else if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
        return path + ": not a regular file";
    }

    std::string temporary;
    std::string reason;
    const HANDLE file = CreateTemporary(path, temporary, reason);
    if (file == INVALID_HANDLE_VALUE) return path + ": " + reason;
    bool ok = WriteAll(file, text, reason);
    if (ok && !FlushFileBuffers(file)) {
        reason = SystemReason(GetLastError());
        ok = false;
    }
    if (!CloseHandle(file) && ok) {
        reason = SystemReason(GetLastError());
        ok = false;
    }
    // As on POSIX systems, the folder decides and the new file keeps the old one's attributes: a
    // read-only file is replaced and stays read-only (Windows would refuse to move over it).
    const bool oldThere = attributes != INVALID_FILE_ATTRIBUTES;
    const DWORD kept = oldThere ? attributes & kKeptAttributes : 0;
    if (ok && kept != 0 && !SetFileAttributesA(temporary.c_str(), kept)) {
        reason = SystemReason(GetLastError());
        ok = false;
    }
    const bool unlocked = ok && oldThere && (attributes & FILE_ATTRIBUTE_READONLY) &&
                          SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (ok &&
        (RenameFails(reason) || !MoveFileExA(temporary.c_str(), path.c_str(),
                                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))) {
        if (reason.empty()) reason = SystemReason(GetLastError());
        ok = false;
        if (unlocked) SetFileAttributesA(path.c_str(), attributes);
    }
    if (!ok && (kept & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);  // so it can be deleted
    }
    if (!ok) {
        DeleteFileA(temporary.c_str());
        return path + ": " + reason;
    }
    return {};
}

std::string ReplacementFolder(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    if (slash == std::string::npos) {
        // "C:name" is in drive C's current folder.
        return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string(".");
    }
    const bool root = slash == 0 || (slash == 2 && path[1] == ':');
    return path.substr(0, root ? slash + 1 : slash);
}

#ifdef DOZ_TEST_HOOKS
void SetReplaceFileFaults(ReplaceFileFaults faults) {
    Faults() = std::move(faults);
}
#endif

}  // namespace initext
