// Windows backend: profile files.
// Implements: GetPrivateProfileIntA, GetPrivateProfileStringA, WritePrivateProfileStringA,
// dozProfileTooLarge.
// Lacks so far: GetModuleFileNameA, dozLockProfile, dozUnlockProfile, dozProfileFolderWritable,
// dozUserProfilePath, CopyFileA.
// The desktop's own profile functions are not used: they rewrite a file in place (a killed writer
// leaves it cut) and read line ends and comments by rules of their own. These keep the project's
// rules: the text rules of lib/initext and profile_text, and a write that replaces the file whole
// through initext::ReplaceFileText (a flushed temporary file moved over it).
#include <string>

#include "lib/initext/atomic_file.h"
#include "lib/initext/ini_text.h"
#include "platform/profile.h"
#include "platform/profile_text.h"
#include "platform/win32/file_io.h"

namespace {

win32::FileText Read(const char* path) {
    return win32::ReadWholeFile(path, profile_text::kMaxFileSize);
}

std::optional<std::string> Value(const char* section, const char* key, const char* path) {
    if (section == nullptr || key == nullptr || path == nullptr) return std::nullopt;
    const win32::FileText read = Read(path);
    if (read.found != win32::FileText::Found::Text) return std::nullopt;
    return initext::Find(read.text, section, key);
}

DWORD CopyCut(const std::string& text, char* buffer, DWORD size) {
    return static_cast<DWORD>(profile_text::CopyCut(text, buffer, size));
}

}  // namespace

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
    const win32::FileText old = Read(path);
    // A file that is there but cannot be read is left alone, not replaced by the one new key.
    if (old.found == win32::FileText::Found::Unusable) return FALSE;
    const auto text = initext::Set(old.text, section, key, value);
    if (!text || profile_text::TooLarge(text->size())) return FALSE;
    if (old.found == win32::FileText::Found::Text) {
        // A read-only file is not written, though its folder would allow a replacement; a write
        // that changes nothing leaves the file as it is.
        if (win32::ReadOnlyFile(path)) return FALSE;
        if (*text == old.text) return TRUE;
    }
    return initext::ReplaceFileText(path, *text).empty() ? TRUE : FALSE;
}

BOOL dozProfileTooLarge(const char* path) {
    const auto size = path != nullptr ? win32::PlainFileSize(path) : std::nullopt;
    return size && profile_text::TooLarge(*size) ? TRUE : FALSE;
}
