// Qt backend: profile files and the program file's path.
// Implements: GetModuleFileNameA, GetPrivateProfileIntA, GetPrivateProfileStringA,
// WritePrivateProfileStringA.
// The text rules are the shared ones of lib/initext and profile_text. A write builds the whole new
// text and hands it to QSaveFile: on Linux an unnamed temporary file in the target's folder (a
// named one, "<file>.XXXXXX", where the file system has no unnamed files), given the old file's
// permissions, written unbuffered, flushed with fdatasync and renamed over the old file. A killed
// writer therefore leaves the old or the new text whole; reads open only the file's own name, so a
// temporary file left behind is never taken for it.
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "lib/initext/ini_text.h"
#include "platform/profile.h"
#include "platform/profile_text.h"
#include "platform/qt/profile_write.h"
#include "platform/qt/qt_backend.h"

namespace {

#ifdef DOZ_TEST_HOOKS
std::function<bool(dozqt::ProfileWriteStep)>& WriteFailure() {
    static std::function<bool(dozqt::ProfileWriteStep)> fails;
    return fails;
}

bool Fails(dozqt::ProfileWriteStep step) {
    return WriteFailure() && WriteFailure()(step);
}
#else
constexpr bool Fails(dozqt::ProfileWriteStep) {
    return false;
}
#endif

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
    // A write that changes nothing leaves the file as it is (a close that finds every value as
    // stored then costs no disk flush), and answers as a rewrite would: FALSE when the file or its
    // folder cannot be written.
    if (old && *text == *old) return Writable(path) ? TRUE : FALSE;
    // Refuses a read-only file or folder; the temporary file is made here. Unbuffered, so that a
    // full disk fails the write itself: a buffered QSaveFile whose last flush fails still renames
    // the cut temporary file over the old one and reports success (Qt 6.4).
    QSaveFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return FALSE;
    const auto size = static_cast<qint64>(text->size());
    // A failed step discards the temporary file (QSaveFile's destructor removes it as well).
    if (Fails(dozqt::ProfileWriteStep::Write) || file.write(text->data(), size) != size ||
        file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return FALSE;
    }
    if (Fails(dozqt::ProfileWriteStep::Commit)) {
        file.cancelWriting();
        return FALSE;
    }
    return file.commit() ? TRUE : FALSE;
}

#ifdef DOZ_TEST_HOOKS
namespace dozqt {

void SetProfileWriteFailure(std::function<bool(ProfileWriteStep)> fails) {
    WriteFailure() = std::move(fails);
}

void SetModulePath(const std::string& path) {
    Backend().modulePath = path;
}

}  // namespace dozqt
#endif
