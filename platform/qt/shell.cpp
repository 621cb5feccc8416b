// Qt backend: the desktop shell.
// Implements: ShellExecuteA, by the desktop's default handler for the address.
#include <QDesktopServices>
#include <QUrl>

#include "platform/shell.h"

namespace {

// The desktop's results: above 32 is success; these two are its "not found" and "no handler".
constexpr std::intptr_t kOpened = 42;
constexpr std::intptr_t kFileNotFound = 2;
constexpr std::intptr_t kNoHandler = 31;

HINSTANCE Result(std::intptr_t value) {
    return reinterpret_cast<HINSTANCE>(value);
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, const char*, const char* file, const char*, const char*, int) {
    if (file == nullptr || file[0] == '\0') return Result(kFileNotFound);
    const QUrl url = QUrl::fromUserInput(QString::fromLocal8Bit(file));
    if (!url.isValid()) return Result(kFileNotFound);
    return Result(QDesktopServices::openUrl(url) ? kOpened : kNoHandler);
}
