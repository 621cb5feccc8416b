// Qt backend: message boxes.
// Implements: MessageBoxA.
// The box runs its own nested loop rather than QMessageBox::exec(), which would block every
// window of the application: only the owner is blocked (none without an owner), so the stand-in
// joystick pad stays usable, and timers and posted messages keep flowing either way.
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <utility>
#include <vector>

#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/qt/qt_backend.h"

using namespace dozqt;

namespace {

constexpr UINT kIconError = 0x10;     // MB_ICONERROR
constexpr UINT kIconQuestion = 0x20;  // MB_ICONQUESTION

QMessageBox::Icon IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONWARNING:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        case kIconError:
            return QMessageBox::Critical;
        case kIconQuestion:
            return QMessageBox::Question;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    QWidget* ownerWidget = WidgetOf(owner);
    if (ownerWidget != nullptr) ownerWidget = ownerWidget->window();
    QPointer<QMessageBox> box = new QMessageBox(ownerWidget);
    box->setObjectName(QStringLiteral("MessageBox"));
    box->setIcon(IconOf(type));
    box->setWindowTitle(caption != nullptr ? FromAnsi(caption) : QStringLiteral("Error"));
    box->setTextFormat(Qt::PlainText);
    box->setText(FromAnsi(text));

    // The buttons of the style in their order, and the answer when the box is closed instead.
    std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;
    int closed = IDOK;
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
            closed = IDCANCEL;
            break;
        case MB_YESNO:
            buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
            closed = IDNO;
            break;
        case MB_RETRYCANCEL:
            buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
            closed = IDCANCEL;
            break;
        default:
            buttons = {{QMessageBox::Ok, IDOK}};
            break;
    }
    std::vector<std::pair<QAbstractButton*, int>> answers;
    for (const auto& [standard, answer] : buttons) {
        QPushButton* button = box->addButton(standard);
        button->setObjectName(QStringLiteral("answer_%1").arg(answer));
        answers.emplace_back(button, answer);
        if (answer == closed) box->setEscapeButton(button);
    }
    box->setDefaultButton(static_cast<QPushButton*>(answers.front().first));

    QEventLoop loop;
    int result = closed;
    QObject::connect(box, &QMessageBox::buttonClicked, &loop, [&](QAbstractButton* clicked) {
        for (const auto& [button, answer] : answers) {
            if (button == clicked) result = answer;
        }
        loop.quit();
    });
    QObject::connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);  // its owner went
    box->setWindowModality(ownerWidget != nullptr ? Qt::WindowModal : Qt::NonModal);
    box->show();
    box->raise();
    box->activateWindow();
    loop.exec();
    delete box.data();  // nullptr when it went with its owner
    return result;
}
