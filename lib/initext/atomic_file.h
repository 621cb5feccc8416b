// Replacing a whole text file so that a crash, a kill or a full disk leaves the old text or the
// new one, never a mix or a cut file. The settings file and the axis store are written this way.
// One implementation per system (atomic_file_posix.cpp, atomic_file_win32.cpp); this header names
// nothing of the system.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace initext {

// Writes `text` to a fresh temporary file in `path`'s folder, flushes it to the disk, gives it
// the old file's owner, group and permissions (a new file gets the process's and what its mask
// leaves) and renames it over `path`; then flushes the folder, so the rename itself survives a
// power cut. A symbolic link is followed: the file it names is replaced. Only a regular file (or
// none yet) is replaced: a link that names nothing, a device, a pipe or a file whose owner cannot
// be kept is refused. On any failure the temporary file is removed and the old file left whole.
// Returns "" when the file was replaced, else the file and the system's reason
// ("/home/op/.config/doz/axes.ini: No space left on device").
std::string ReplaceFileText(const std::string& path, std::string_view text);

// The folder a replacement of `path` is made in, as the system names it: "." for a bare name,
// "/" for a file at the root.
std::string ReplacementFolder(const std::string& path);

#ifdef DOZ_TEST_HOOKS
// Test seam, in test and benchmark builds only: what a replacement meets in place of the system.
struct ReplaceFileFaults {
    // Called instead of the system's write to the temporary file's descriptor `fd` (-1 on
    // Windows, which has none); answers as POSIX write does (a count of bytes, 0, or -1 with
    // errno set). Empty: the system's.
    std::function<long(int fd, const char* data, std::size_t size)> write;
    // Asked once the temporary file is written whole and flushed; true fails the rename (EIO).
    std::function<bool()> failRename;
};
// Every later replacement meets `faults`; ReplaceFileFaults{} ends them.
void SetReplaceFileFaults(ReplaceFileFaults faults);
#endif

}  // namespace initext
