/*
 * Reads files and their attributes through the Windows API. ReadWholeFile opens the file shared,
 * accepts only a disk file no larger than `limit`, reads to the end and reports Missing, Unusable
 * or Text. PlainFileSize and ReadOnlyFile answer from the file's attributes alone, without opening
 * it.
 */
#include "platform/win32/file_io.h"

#include <windows.h>

#include <algorithm>

namespace win32 {

FileText ReadWholeFile(const char* path, std::uint64_t limit) {
    // Shared for every use, so a writer replacing the file at this moment is never stopped.
    const HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only file-not-found and path-not-found count as Missing; any other failure, such as denied
    // access, is Unusable.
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
            // A full buffer means the file grew while being read. With a size of 10 the buffer
            // holds 11 bytes; if all 11 arrive and `limit` is 100, it grows to min(100, 22) + 1 =
            // 23. Once more than `limit` bytes are read, the loop stops and the file stays
            // Unusable.
            if (done == text.size()) {
                if (done > limit) break;
                text.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit, done * 2) + 1));
            }
        }
        // Text is returned only when the last read succeeded with 0 bytes, the end of the file,
        // and the total stayed within `limit`.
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
    // The size comes as two 32-bit halves, joined into one 64-bit value.
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool ReadOnlyFile(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    // A path whose attributes cannot be read counts as not read-only.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

}  // namespace win32
