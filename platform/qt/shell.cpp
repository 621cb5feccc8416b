// Qt backend: the desktop shell.
// Implements: ShellExecuteA, by the desktop's default handler for the address.
// A launcher (xdg-open) starting is no proof that anything can show the page: with no browser it
// starts and then fails. So where the desktop's tools are there, the handler for the address's
// kind is asked first (xdg-mime); none configured is the desktop's "no handler", as on Windows;
// otherwise xdg-open is started with the address. Without xdg-open, Qt's own opener answers.
#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "platform/shell.h"

namespace {

// The desktop's results: above 32 is success; these two are its "not found" and "no handler".
constexpr std::intptr_t kOpened = 42;
constexpr std::intptr_t kFileNotFound = 2;
constexpr std::intptr_t kNoHandler = 31;
// How long the handler query may take before it counts as answered "none".
constexpr int kQueryTimeoutMs = 3000;

HINSTANCE Result(std::intptr_t value) {
    return reinterpret_cast<HINSTANCE>(value);
}

// The kind whose default handler opens the address: its MIME type for a local file, the
// scheme's handler otherwise.
QString HandlerKind(const QUrl& url) {
    if (url.isLocalFile()) return QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name();
    return QStringLiteral("x-scheme-handler/") + url.scheme();
}

// True when the desktop names a default handler for the address. Where it cannot be asked (no
// xdg-mime), the launcher's own answer stands.
bool HandlerConfigured(const QUrl& url) {
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty()) return true;
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"), HandlerKind(url)});
    if (!process.waitForFinished(kQueryTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitCode() == 0 && !process.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, const char*, const char* file, const char*, const char*, int) {
    if (file == nullptr || file[0] == '\0') return Result(kFileNotFound);
    const QUrl url = QUrl::fromUserInput(QString::fromLocal8Bit(file));
    if (!url.isValid()) return Result(kFileNotFound);
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty()) return Result(QDesktopServices::openUrl(url) ? kOpened : kNoHandler);
    if (!HandlerConfigured(url)) return Result(kNoHandler);
    return Result(QProcess::startDetached(launcher, {url.toString()}) ? kOpened : kNoHandler);
}
