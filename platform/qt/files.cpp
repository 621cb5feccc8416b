// Qt backend: profile files and the program file's path.
// Implements: GetModuleFileNameA, GetPrivateProfileIntA, GetPrivateProfileStringA,
// WritePrivateProfileStringA.
// The text rules are the shared ones of lib/initext and profile_text. A write builds the whole new
// text and replaces the file with it through initext::ReplaceFileText (a temporary file
// "<file>.XXXXXX" beside it, flushed and renamed over it), so a killed writer leaves the old or
// the new text whole; reads open only the file's own name, so a temporary file left behind is
// never taken for it.
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <string>

#include "lib/initext/atomic_file.h"
#include "lib/initext/ini_text.h"
#include "platform/profile.h"
#include "platform/profile_text.h"
#include "platform/qt/qt_backend.h"

namespace {

std::optional<std::string> ReadFile(const char* path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll().toStdString();
}

std::optional<std::string> Value(const char* section, const char* key, const char* path) {
    if (section == nullptr || key == nullptr || path == nullptr) return std::nullopt;
    const auto text = ReadFile(path);
    if (!text) return std::nullopt;
    return initext::Find(*text, section, key);
}

// Whether this process may write the file and make files in its folder (checked as file access
// is, with the effective ids).
bool Writable(const char* path) {
    const QByteArray folder = QFileInfo(QString::fromLocal8Bit(path)).absolutePath().toLocal8Bit();
    return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0 &&
           ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

DWORD CopyCut(const std::string& text, char* buffer, DWORD size) {
    return static_cast<DWORD>(profile_text::CopyCut(text, buffer, size));
}

}  // namespace

DWORD GetModuleFileNameA(HINSTANCE, char* buffer, DWORD size) {
    const std::string& moved = dozqt::Backend().modulePath;
    const std::string path =
        !moved.empty() ? moved
        : QCoreApplication::instance() != nullptr
            ? QCoreApplication::applicationFilePath().toLocal8Bit().toStdString()
            : std::string();
    const DWORD copied = CopyCut(path, buffer, size);
    return path.size() < size ? copied : 0;
}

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
    const std::optional<std::string> old = ReadFile(path);
    // A file that is there but cannot be read is left alone, not replaced by the one new key.
    if (!old && QFileInfo::exists(QString::fromLocal8Bit(path))) return FALSE;
    const auto text = initext::Set(old.value_or(std::string()), section, key, value);
    if (!text) return FALSE;
    if (old) {
        // A read-only file is not replaced, though its folder would allow it. A write that changes
        // nothing leaves the file as it is (a close that finds every value as stored then costs no
        // disk flush), and answers as a rewrite would.
        if (!Writable(path)) return FALSE;
        if (*text == *old) return TRUE;
    }
    return initext::ReplaceFileText(path, *text).empty() ? TRUE : FALSE;
}

#ifdef DOZ_TEST_HOOKS
namespace dozqt {

void SetModulePath(const std::string& path) {
    Backend().modulePath = path;
}

}  // namespace dozqt
#endif
