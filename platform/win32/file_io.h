// The Windows file calls the profile operations need, in plain C++ types, so that files.cpp
// defines the platform's operations without <windows.h> (whose declarations of the same names are
// the desktop's, not the project's).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace win32 {

// What reading a file found: no file, a file it cannot take (unreadable, not a plain disk file,
// larger than `limit`), or the file's text.
struct FileText {
    enum class Found { Missing, Unusable, Text } found = Found::Missing;
    std::string text;
};
FileText ReadWholeFile(const char* path, std::uint64_t limit);

// The size of a plain file at `path`; nothing for no file, a folder or a device.
std::optional<std::uint64_t> PlainFileSize(const char* path);

// True when the file has the read-only attribute.
bool ReadOnlyFile(const char* path);

}  // namespace win32
