// The file calls under the shared profile operations, on Windows. Apart from the profile
// operations themselves, whose names <windows.h> declares as the desktop's.
#include <windows.h>

#include <algorithm>

#include "lib/initext/atomic_file.h"
#include "platform/file_access.h"
#include "platform/profile_text.h"

namespace file_access {

FileText ReadProfileFile(const char* path) {
    constexpr std::uint64_t limit = profile_text::kMaxFileSize;
    // Shared for every use, so a writer replacing the file at this moment is never stopped.
    const HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return {missing ? FileText::Found::Missing : FileText::Found::Unusable, {}};
    }
    FileText read{FileText::Found::Unusable, {}};
    LARGE_INTEGER size{};
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) &&
        static_cast<std::uint64_t>(size.QuadPart) <= limit) {
        // Room for one byte more than the size, which tells a file that grew since.
        std::string text(static_cast<std::size_t>(size.QuadPart) + 1, '\0');
        std::size_t done = 0;
        DWORD n = 0;
        bool ok = true;
        while ((ok = ReadFile(file, text.data() + done, static_cast<DWORD>(text.size() - done), &n,
                              nullptr) != FALSE) &&
               n > 0) {
            done += n;
            if (done == text.size()) {
                if (done > limit) break;
                text.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit, done * 2) + 1));
            }
        }
        if (ok && n == 0 && done <= limit) {
            text.resize(done);
            read = {FileText::Found::Text, std::move(text)};
        }
    }
    CloseHandle(file);
    return read;
}

std::optional<std::uint64_t> PlainFileSize(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
        return std::nullopt;
    }
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The read-only attribute decides; the folder's permissions show when the replacement is made.
bool MayReplace(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY);
}

// Windows tells a folder's write permission only by trying: a file made and deleted at once.
bool FolderWritable(const char* path) {
    char probe[MAX_PATH + 1] = {};
    if (GetTempFileNameA(initext::ReplacementFolder(path).c_str(), "doz", 0, probe) == 0)
        return false;
    DeleteFileA(probe);
    return true;
}

std::string ProgramFile() {
    // The call cuts a long path and says only that it did: the buffer grows until it fits.
    for (DWORD size = MAX_PATH + 1; size <= 32768 * 2; size *= 2) {
        std::string path(size, '\0');
        const DWORD n = GetModuleFileNameA(nullptr, path.data(), size);
        if (n == 0) return {};
        if (n < size) {
            path.resize(n);
            return path;
        }
    }
    return {};
}

Lock TakeLock(const std::string& name, std::intptr_t& lock) {
    // Shared for every use, so that another process can open it to try its own lock.
    const HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Lock::NoLockFile;
    OVERLAPPED at{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const bool held = GetLastError() == ERROR_LOCK_VIOLATION;
        CloseHandle(file);
        return held ? Lock::HeldElsewhere : Lock::NoLockFile;
    }
    lock = reinterpret_cast<std::intptr_t>(file);
    return Lock::Taken;
}

void ReleaseLock(std::intptr_t lock) {
    CloseHandle(reinterpret_cast<HANDLE>(lock));
}

bool Exists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace file_access
