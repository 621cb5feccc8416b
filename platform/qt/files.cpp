// Qt backend: profile files and the program file's path.
// Implements: GetModuleFileNameA, GetPrivateProfileIntA, GetPrivateProfileStringA,
// WritePrivateProfileStringA.
// The text rules are the shared ones of profile_text; a write goes to a temporary file that is
// flushed and renamed over the old one (QSaveFile), so the file is never left half written.
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/profile.h"
#include "platform/profile_text.h"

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
    return profile_text::Find(*text, section, key);
}

DWORD CopyCut(const std::string& text, char* buffer, DWORD size) {
    if (buffer == nullptr || size == 0) return 0;
    const auto n = static_cast<DWORD>(std::min<std::size_t>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

}  // namespace

DWORD GetModuleFileNameA(HINSTANCE, char* buffer, DWORD size) {
    const std::string path =
        QCoreApplication::instance() != nullptr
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
    const std::string text =
        profile_text::Set(ReadFile(path).value_or(std::string()), section, key, value);
    QSaveFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly)) return FALSE;
    if (file.write(text.data(), static_cast<qint64>(text.size())) !=
        static_cast<qint64>(text.size())) {
        file.cancelWriting();
        return FALSE;
    }
    return file.commit() ? TRUE : FALSE;
}
