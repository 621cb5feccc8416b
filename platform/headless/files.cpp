// Headless profile files (kept in memory), the program file's path, the shell and the help
// engine. Implements profile.h, shell.h and help.h.
#include <cstring>

#include "lib/initext/ini_text.h"
#include "platform/headless/state.h"
#include "platform/help.h"
#include "platform/profile.h"
#include "platform/profile_text.h"
#include "platform/shell.h"

using namespace headless::detail;

namespace {
// Nullopt for a null argument, a missing file or an oversized one, so the callers fall back to
// their defaults. Otherwise it gives whatever initext::Find finds.
std::optional<std::string> Value(const char* section, const char* key, const char* path) {
    if (!section || !key || !path) return std::nullopt;
    auto file = S().files.find(path);
    if (file == S().files.end() || profile_text::TooLarge(file->second.size())) return std::nullopt;
    return initext::Find(file->second, section, key);
}

// The folder part of a path, without its last '/'.
std::string FolderPart(const std::string& path) {
    // "a/b/c.ini" gives "a/b", "c.ini" gives ".", and "/c.ini" gives an empty string.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool FolderReadOnly(const char* path) {
    // The folder must match exactly: marking "a/b" read-only does not cover "a/b/c/x.ini".
    return S().readOnlyFolders.contains(FolderPart(path));
}

std::string HelpCommandName(UINT command) {
    switch (command) {
        case HELP_CONTENTS:
            return "HELP_CONTENTS";
        case HELP_QUIT:
            return "HELP_QUIT";
        case HELP_KEY:
            return "HELP_KEY";
        default:
            return std::to_string(command);
    }
}
}  // namespace

DWORD GetModuleFileNameA(HINSTANCE, char* buffer, DWORD size) {
    const std::string& path = S().modulePath;
    DWORD result = 0;
    // Copies at most size - 1 bytes plus the terminator, and returns the length only when the
    // whole path fitted. With "/p/x.exe" (8 bytes), size 8 copies 7 bytes and returns 0; size 9
    // returns 8.
    if (buffer && size > 0) {
        const std::size_t n = std::min<std::size_t>(path.size(), size - 1);
        std::memcpy(buffer, path.data(), n);
        buffer[n] = '\0';
        result = path.size() < size ? static_cast<DWORD>(path.size()) : 0;
    }
    Line("GetModuleFileNameA(" + std::to_string(size) + ") = " + std::to_string(result) + " " +
         Arg(buffer && size > 0 ? buffer : ""));
    return result;
}

UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                           const char* path) {
    const auto value = Value(section, key, path);
    // An absent value returns the default reinterpreted as UINT, so -1 becomes 4294967295 and the
    // trace shows it back as -1.
    const UINT result = value ? profile_text::ParseInt(*value) : static_cast<UINT>(defaultValue);
    Line("GetPrivateProfileIntA(" + Arg(section) + ", " + Arg(key) + ", " +
         std::to_string(defaultValue) + ", " + Arg(path) +
         ") = " + std::to_string(static_cast<std::int32_t>(result)));
    return result;
}

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size, const char* path) {
    const auto value = Value(section, key, path);
    // A null default counts as empty text.
    const std::string text = value ? *value : std::string(defaultValue ? defaultValue : "");
    const auto n = static_cast<DWORD>(profile_text::CopyCut(text, buffer, size));
    Line("GetPrivateProfileStringA(" + Arg(section) + ", " + Arg(key) + ", " + Arg(defaultValue) +
         ", " + std::to_string(size) + ", " + Arg(path) + ") = " + std::to_string(n) + " " +
         Arg(buffer && size > 0 ? buffer : ""));
    return n;
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* path) {
    BOOL ok = FALSE;
    // A write is refused for any null argument, a file marked read-only or a read-only folder.
    // operator[] adds a false entry for an unseen path, which reads as writable.
    if (section && key && value && path && !S().readOnly[path] && !FolderReadOnly(path)) {
        auto file = S().files.find(path);
        const std::string_view old = file == S().files.end() ? "" : std::string_view(file->second);
        // An existing oversized file is left alone, as is any edit initext::Set refuses or that
        // would make the text too large.
        auto text = profile_text::TooLarge(old.size()) ? std::nullopt
                                                       : initext::Set(old, section, key, value);
        if (text && !profile_text::TooLarge(text->size())) {
            // The stored text changes only once every check has passed.
            S().files[path] = std::move(*text);
            ok = TRUE;
        }
    }
    Line("WritePrivateProfileStringA(" + Arg(section) + ", " + Arg(key) + ", " + Arg(value) + ", " +
         Arg(path) + ") = " + std::to_string(ok));
    return ok;
}

BOOL dozLockProfile(const char* path) {
    BOOL ok = FALSE;
    // Nothing is recorded, so locking the same path twice succeeds both times, and unlocking only
    // traces.
    if (path && !S().profilesLockedElsewhere.contains(path)) ok = TRUE;
    Line("dozLockProfile(" + Arg(path) + ") = " + std::to_string(ok));
    return ok;
}

void dozUnlockProfile(const char* path) {
    Line("dozUnlockProfile(" + Arg(path) + ")");
}

BOOL dozProfileTooLarge(const char* path) {
    auto file = path ? S().files.find(path) : S().files.end();
    // A missing file is reported as not too large.
    const BOOL result = file != S().files.end() && profile_text::TooLarge(file->second.size());
    Line("dozProfileTooLarge(" + Arg(path) + ") = " + std::to_string(result));
    return result;
}

BOOL dozProfileFolderWritable(const char* path) {
    const BOOL result = path && !FolderReadOnly(path) ? TRUE : FALSE;
    Line("dozProfileFolderWritable(" + Arg(path) + ") = " + std::to_string(result));
    return result;
}

DWORD dozUserProfilePath(const char* name, char* buffer, DWORD size) {
    const std::string& folder = S().userProfileFolder;
    // An empty folder or a null name gives an empty path.
    const std::string path = folder.empty() || !name ? std::string() : folder + "/" + name;
    DWORD result = 0;
    if (buffer && size > 0) {
        // The path needs room for its terminator. "/u/p.ini" (8 bytes) with size 8 writes an empty
        // string and returns 0; with size 9 it returns 8.
        const bool fits = !path.empty() && path.size() < size;
        profile_text::CopyCut(fits ? path : std::string(), buffer, size);
        result = fits ? static_cast<DWORD>(path.size()) : 0;
    }
    Line("dozUserProfilePath(" + Arg(name) + ", " + std::to_string(size) +
         ") = " + std::to_string(result) + " " + Arg(buffer && size > 0 ? buffer : ""));
    return result;
}

BOOL CopyFileA(const char* existing, const char* newFile, BOOL failIfExists) {
    BOOL ok = FALSE;
    // Only the destination's file and folder marks are consulted; the source need only exist.
    if (existing && newFile && S().files.contains(existing) && !FolderReadOnly(newFile) &&
        !(failIfExists && S().files.contains(newFile)) && !S().readOnly[newFile]) {
        S().files[newFile] = S().files[existing];
        ok = TRUE;
    }
    Line("CopyFileA(" + Arg(existing) + ", " + Arg(newFile) + ", " + std::to_string(failIfExists) +
         ") = " + std::to_string(ok));
    return ok;
}

HINSTANCE ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                        const char* directory, int show) {
    // Nothing is launched: the result set by SetShellResult is returned as a handle.
    const INT_PTR result = S().shellResult;
    Line("ShellExecuteA(" + Arg(owner) + ", " + Arg(verb) + ", " + Arg(file) + ", " +
         Arg(parameters) + ", " + Arg(directory) + ", " + std::to_string(show) +
         ") = " + std::to_string(result));
    return reinterpret_cast<HINSTANCE>(result);
}

BOOL WinHelpA(HWND owner, const char* helpFile, UINT command, std::uintptr_t data) {
    const BOOL result = S().helpResult;
    std::string argument = std::to_string(data);
    // For HELP_KEY the data is the keyword's text, traced quoted. For other commands it is traced
    // as a number.
    if (command == HELP_KEY) argument = Arg(reinterpret_cast<const char*>(data));
    Line("WinHelpA(" + Arg(owner) + ", " + Arg(helpFile) + ", " + HelpCommandName(command) + ", " +
         argument + ") = " + std::to_string(result));
    return result;
}

namespace headless {

// These let a test arrange and inspect the in-memory state that the calls above consult.
void SetModulePath(const std::string& path) {
    S().modulePath = path;
}
std::string ModulePath() {
    return S().modulePath;
}
void SetFileText(const std::string& path, const std::string& text) {
    S().files[path] = text;
}
bool FileExists(const std::string& path) {
    return S().files.contains(path);
}
// A missing file and an empty one both give empty text; FileExists tells them apart.
std::string FileText(const std::string& path) {
    auto it = S().files.find(path);
    return it == S().files.end() ? std::string() : it->second;
}
void SetReadOnly(const std::string& path, bool readOnly) {
    // Clearing the mark keeps an entry holding false, which reads the same as no entry.
    S().readOnly[path] = readOnly;
}
void SetFolderReadOnly(const std::string& folder, bool readOnly) {
    if (readOnly) {
        S().readOnlyFolders.insert(folder);
    } else {
        S().readOnlyFolders.erase(folder);
    }
}
void SetUserProfileFolder(const std::string& folder) {
    S().userProfileFolder = folder;
}
std::string UserProfileFolder() {
    return S().userProfileFolder;
}
void SetProfileLockedElsewhere(const std::string& path, bool locked) {
    if (locked) {
        S().profilesLockedElsewhere.insert(path);
    } else {
        S().profilesLockedElsewhere.erase(path);
    }
}
void SetHelpResult(BOOL result) {
    S().helpResult = result;
}
void SetShellResult(INT_PTR result) {
    S().shellResult = result;
}

}  // namespace headless
