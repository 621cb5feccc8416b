// The profile operations of the backends on real files (Qt, Windows): the project's rules, not the
// desktop's, on each system's file calls (file_access.h).
// Implements: GetPrivateProfileIntA, GetPrivateProfileStringA, WritePrivateProfileStringA,
// dozLockProfile, dozUnlockProfile, dozProfileTooLarge, dozProfileFolderWritable,
// dozUserProfilePath, CopyFileA.
// The text rules are those of lib/initext and profile_text. A write builds the whole new text and
// replaces the file with it through initext::ReplaceFileText (a temporary file beside it,
// flushed, then moved over it), so a killed writer leaves the old or the new text whole; reads
// open only the file's own name, so a temporary file left behind is never taken for it.
#include <filesystem>
#include <map>
#include <string>

#include "lib/initext/atomic_file.h"
#include "lib/initext/ini_text.h"
#include "lib/initext/user_config.h"
#include "platform/file_access.h"
#include "platform/profile.h"
#include "platform/profile_text.h"

namespace {

using file_access::FileText;

std::optional<std::string> Value(const char* section, const char* key, const char* path) {
    if (section == nullptr || key == nullptr || path == nullptr) return std::nullopt;
    FileText read = file_access::ReadProfileFile(path);
    if (read.found != FileText::Found::Text) return std::nullopt;
    // Start-up reads some twenty keys: the text is split once for all of them, and again only
    // when the file holds another text.
    struct Parsed {
        std::string path;
        std::string text;
        initext::Keys keys{""};
    };
    static Parsed parsed;
    if (parsed.path != path || parsed.text != read.text) {
        parsed.keys = initext::Keys(read.text);
        parsed.path = path;
        parsed.text = std::move(read.text);
    }
    return parsed.keys.Find(section, key);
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
    const FileText old = file_access::ReadProfileFile(path);
    // A file that is there but cannot be read is left alone, not replaced by the one new key.
    if (old.found == FileText::Found::Unusable) return FALSE;
    const auto text = initext::Set(old.text, section, key, value);
    // Nor is a file made that no read would take.
    if (!text || profile_text::TooLarge(text->size())) return FALSE;
    if (old.found == FileText::Found::Text) {
        // A read-only file is not replaced, though its folder would allow it. A write that changes
        // nothing leaves the file as it is (a close that finds every value as stored then costs no
        // disk flush), and answers as a rewrite would.
        if (!file_access::MayReplace(path)) return FALSE;
        if (*text == old.text) return TRUE;
    }
    return initext::ReplaceFileText(path, *text).empty() ? TRUE : FALSE;
}

// The profile files this process holds the lock of, with the lock.
std::map<std::string, std::intptr_t>& ProfileLocks() {
    static std::map<std::string, std::intptr_t> locks;
    return locks;
}

// The lock is on "<file>.lock", not on the file, which every write replaces. The system drops it
// when the process ends, however it ends, so a lock file left behind stops nobody; it is never
// removed, since a removal could let two processes lock two different files of one name.
BOOL dozLockProfile(const char* path) {
    if (path == nullptr) return FALSE;
    auto& locks = ProfileLocks();
    if (locks.contains(path)) return TRUE;
    std::intptr_t lock = 0;
    switch (file_access::TakeLock(std::string(path) + ".lock", lock)) {
        case file_access::Lock::Taken:
            locks.emplace(path, lock);
            return TRUE;
        case file_access::Lock::HeldElsewhere:
            return FALSE;
        case file_access::Lock::NoLockFile:
            break;
    }
    return TRUE;  // a folder this process cannot write: it cannot write the file either
}

void dozUnlockProfile(const char* path) {
    if (path == nullptr) return;
    auto& locks = ProfileLocks();
    const auto lock = locks.find(path);
    if (lock == locks.end()) return;
    file_access::ReleaseLock(lock->second);
    locks.erase(lock);
}

BOOL dozProfileTooLarge(const char* path) {
    const auto size = path != nullptr ? file_access::PlainFileSize(path) : std::nullopt;
    return size && profile_text::TooLarge(*size) ? TRUE : FALSE;
}

BOOL dozProfileFolderWritable(const char* path) {
    return path != nullptr && file_access::FolderWritable(path) ? TRUE : FALSE;
}

BOOL CopyFileA(const char* existing, const char* newFile, BOOL failIfExists) {
    if (existing == nullptr || newFile == nullptr) return FALSE;
    const FileText old = file_access::ReadProfileFile(existing);
    if (old.found != FileText::Found::Text) return FALSE;
    if (failIfExists && file_access::Exists(newFile)) return FALSE;
    return initext::ReplaceFileText(newFile, old.text).empty() ? TRUE : FALSE;
}

DWORD dozUserProfilePath(const char* name, char* buffer, DWORD size) {
    if (buffer == nullptr || size == 0) return 0;
    buffer[0] = '\0';
    if (name == nullptr) return 0;
    const std::string path = initext::UserConfigPath(name);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // With no home there is no per-user folder, only the working folder, which is no home.
    if (folder.empty() || path.size() >= size) return 0;
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (!std::filesystem::is_directory(folder, failed)) return 0;
    return CopyCut(path, buffer, size);
}
