// Qt backend: modal dialogs built from templates.
// Implements: DialogBoxParamA, EndDialog; the dialog's keyboard (Esc, Enter) and close box.
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/messages.h"
#include "platform/qt/qt_backend.h"
#include "platform/templates.h"
#include "platform/window.h"

namespace dozqt {
namespace {

// a * b / c rounded half away from zero, as the desktop scales dialog units.
int MulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// The template's face where it is installed, otherwise a free sans face of the same size.
QFont TemplateFont(const DialogTemplate& t) {
    const QStringList installed = QFontDatabase::families();
    QString family = FromAnsi(t.fontName);
    if (family.isEmpty() || !installed.contains(family)) {
        family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        for (const char* standIn : {"Liberation Sans", "Arimo", "DejaVu Sans", "Noto Sans"}) {
            if (installed.contains(QString::fromLatin1(standIn))) {
                family = QString::fromLatin1(standIn);
                break;
            }
        }
    }
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(t.fontPoints > 0 ? t.fontPoints : 8);
    return font;
}

struct BaseUnits {
    int cx;
    int cy;
};

// One horizontal unit is a quarter of the average width of the letters, one vertical unit an
// eighth of the character height.
BaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int extent = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(extent / 26 + 1) / 2, metrics.height()};
}

QRect ToPixels(const BaseUnits& units, int x, int y, int width, int height) {
    return {MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(width, units.cx, 4),
            MulDiv(height, units.cy, 8)};
}

void SendCommand(HWND dialog, int id, HWND control) {
    SendMessageA(dialog, WM_COMMAND, MAKELONG(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
}

class DialogWidget : public QDialog {
  public:
    explicit DialogWidget(QWidget* owner) : QDialog(owner) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const HWND self = HandleOfWidget(this);
        const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (self == nullptr || !plain) {
            QWidget::keyPressEvent(event);
            return;
        }
        switch (event->key()) {
            case Qt::Key_Escape:
                event->accept();
                SendCommand(self, IDCANCEL, FindChild(self, IDCANCEL));
                return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                event->accept();
                Enter(self);
                return;
            default:
                // Not QDialog's: it would close the dialog on Esc by itself.
                QWidget::keyPressEvent(event);
        }
    }

    void closeEvent(QCloseEvent* event) override {
        // Only EndDialog or DestroyWindow end a dialog; the close box just asks.
        event->ignore();
        if (HWND self = HandleOfWidget(this)) SendMessageA(self, WM_CLOSE, 0, 0);
    }

  private:
    // Enter presses the push button that has the focus, else the default push button, else
    // sends IDOK.
    static void Enter(HWND self) {
        Window* dialog = FindWindow(self);
        if (dialog == nullptr) return;
        if (Window* focused = FindWindow(HandleOfWidget(dialog->widget->focusWidget()))) {
            if (focused->kind == Kind::PushButton && focused->parent == self) {
                if (focused->widget->isEnabled()) SendCommand(self, focused->id, focused->handle);
                return;
            }
        }
        for (HWND child : dialog->children) {
            Window* control = FindWindow(child);
            if (control != nullptr && control->kind == Kind::PushButton &&
                (control->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                if (control->widget->isEnabled()) SendCommand(self, control->id, child);
                return;
            }
        }
        SendCommand(self, IDOK, FindChild(self, IDOK));
    }
};

void FocusFirstTabStop(Window* dialog) {
    for (HWND child : dialog->children) {
        Window* control = FindWindow(child);
        if (control != nullptr && (control->style & WS_TABSTOP) != 0 && control->widget &&
            control->widget->isEnabled() && control->widget->isVisible()) {
            control->widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

}  // namespace
}  // namespace dozqt

using namespace dozqt;

INT_PTR DialogBoxParamA(HINSTANCE, const char* templateName, HWND owner, DLGPROC proc,
                        LPARAM init) {
    const DialogTemplate* t = FindDialogTemplate(templateName);
    if (t == nullptr) return -1;

    QWidget* ownerWidget = WidgetOf(owner);
    if (ownerWidget != nullptr) ownerWidget = ownerWidget->window();
    QPointer<DialogWidget> dialog = new DialogWidget(ownerWidget);
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if ((t->style & WS_SYSMENU) != 0) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    dialog->setWindowFlags(flags);
    dialog->setObjectName(QString::fromLatin1(t->name));
    dialog->setWindowTitle(FromAnsi(t->caption));

    const QFont font = TemplateFont(*t);
    const BaseUnits units = BaseUnitsOf(font);
    auto* client = new QWidget(dialog);
    client->setObjectName(QStringLiteral("client"));
    client->setFont(font);
    client->setFixedSize(ToPixels(units, 0, 0, t->width, t->height).size());
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(client);

    auto record = std::make_unique<Window>();
    record->kind = Kind::Dialog;
    record->widget = dialog.data();
    record->client = client;
    record->style = t->style;
    record->dialogProc = proc;
    const HWND self = AddWindow(std::move(record));

    if (t->menu != nullptr) {
        QWidget* bar = nullptr;
        const HMENU menu = BuildMenuBar(t->menu, dialog, self, &bar);
        if (bar != nullptr) layout->setMenuBar(bar);
        FindWindow(self)->menu = menu;
    }

    // The template's position is relative to the owner's client area, or to the screen.
    QPoint origin;
    if (Window* ownerRecord = FindWindow(owner)) {
        origin = ClientOf(ownerRecord)->mapToGlobal(QPoint(0, 0));
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        origin = screen->availableGeometry().topLeft();
    }
    dialog->move(origin + ToPixels(units, t->x, t->y, 0, 0).topLeft());

    for (const DialogItemTemplate& item : t->items) {
        const QRect rect = ToPixels(units, item.x, item.y, item.width, item.height);
        if (CreateChild(item.className, item.text, item.style, rect, self, item.id, nullptr) ==
            nullptr) {
            // A control that cannot be made fails the whole dialog, as on the desktop.
            ForgetWindowTree(self);
            delete dialog;
            return -1;
        }
    }

    QEventLoop loop;
    ModalState modal;
    modal.loop = &loop;
    FindWindow(self)->modal = &modal;

    const INT_PTR focusDefault = proc != nullptr ? proc(self, WM_INITDIALOG, 0, init) : TRUE;
    if (!modal.ended && dialog) {
        // Only the owner is blocked, so other top-level windows (the stand-in joystick pad)
        // stay usable.
        dialog->setWindowModality(ownerWidget != nullptr ? Qt::WindowModal : Qt::NonModal);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
        if (Window* record2 = FindWindow(self); record2 != nullptr && focusDefault != FALSE) {
            FocusFirstTabStop(record2);
        }
        if (!modal.ended) loop.exec();
    }

    if (Window* record3 = FindWindow(self)) {
        record3->modal = nullptr;
        ForgetWindowTree(self);
    }
    delete dialog;
    return modal.result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    Window* window = FindWindow(dialog);
    if (window == nullptr || window->modal == nullptr) return FALSE;
    window->modal->ended = true;
    window->modal->result = result;
    window->modal->loop->quit();
    return TRUE;
}
