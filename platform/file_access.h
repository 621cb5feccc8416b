// The system's file calls under the profile operations that the Qt and the Windows backends share
// (profile_files.cpp), in plain C++ types: one implementation per system, chosen by the build
// (platform/qt/file_access_posix.cpp, platform/win32/file_access_win32.cpp). Paths are the
// system's bytes, never decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace file_access {

// What reading a file found: no file, a file it cannot take (unreadable, not a plain disk file,
// larger than a profile file may be), or the file's text.
struct FileText {
    enum class Found { Missing, Unusable, Text } found = Found::Missing;
    std::string text;
};
FileText ReadProfileFile(const char* path);

// Whether this process may replace the existing file: the file is not read-only for it (and, where
// the system says so per folder, its folder lets it make files).
bool MayReplace(const char* path);

// Whether this process may make files in the folder of `path`.
bool FolderWritable(const char* path);

// The size of a plain file at `path`; nothing for no file, a folder or a device.
std::optional<std::uint64_t> PlainFileSize(const char* path);

// The running program's file, as the system names it, byte for byte; empty when it cannot be had.
std::string ProgramFile();

// Whether anything (a file, a folder, a link) has this name.
bool Exists(const char* path);

// An exclusive lock on the file `name` (made when missing, never removed), held until
// ReleaseLock or the process's end, however it ends. Taken: `lock` holds it. HeldElsewhere:
// another process (or another lock of this one) holds it. NoLockFile: the file can be neither
// made nor opened, so no lock can be kept there.
enum class Lock { Taken, HeldElsewhere, NoLockFile };
Lock TakeLock(const std::string& name, std::intptr_t& lock);
void ReleaseLock(std::intptr_t lock);

}  // namespace file_access
