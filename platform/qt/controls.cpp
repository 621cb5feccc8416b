// Qt backend: standard controls and the window operations on any window.
// Implements: creation of BUTTON (push, default push, check box, group box), STATIC, EDIT and
// COMBOBOX controls with their built-in messages and WM_COMMAND notifications; SetDlgItemInt,
// GetDlgItemInt, SetDlgItemTextA, GetDlgItemTextA, SetWindowTextA, GetWindowTextA,
// EnableWindow, IsWindowEnabled, CheckDlgButton, IsDlgButtonChecked, GetWindowRect,
// GetClientRect, SetWindowPos, IsIconic.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/int_field.h"
#include "platform/messages.h"
#include "platform/qt/qt_backend.h"
#include "platform/window.h"

namespace dozqt {
namespace {

constexpr DWORD kDisabledStyle = 0x08000000;  // WS_DISABLED
constexpr DWORD kStaticAlignMask = 0x3;       // SS_LEFT, SS_CENTER, SS_RIGHT
constexpr WORD kSelectionChanged = 1;         // the list's selection-changed notification
constexpr UINT kMoveless = 0x0002;            // SWP_NOMOVE

// A check box that leaves its mark alone when clicked: the dialog procedure sets it.
class ManualCheckBox : public QCheckBox {
  public:
    ManualCheckBox(bool automatic, QWidget* parent) : QCheckBox(parent), automatic_(automatic) {}

  protected:
    void nextCheckState() override {
        if (automatic_) QCheckBox::nextCheckState();
    }
    // The whole control is clickable, not just the box and its text.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

  private:
    bool automatic_;
};

// A group frame as the desktop draws it: an etched line, not a filled panel, with the title set
// into the top edge. The top edge runs at half the font's height whether there is a title or
// not, so that frames with and without one line up; the frame draws nothing else, and the
// controls it surrounds show through.
class GroupFrame : public QGroupBox {
  public:
    using QGroupBox::QGroupBox;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        const int top = metrics.height() / 2;
        const QRect frame = rect().adjusted(0, top, -2, -2);
        const QColor shadow = palette().color(QPalette::Dark);
        const QColor light = palette().color(QPalette::Light);
        painter.setPen(light);
        painter.drawRect(frame.translated(1, 1));
        painter.setPen(shadow);
        painter.drawRect(frame);
        if (title().isEmpty()) return;
        // The title sits in a gap of the top edge, one average character in from the left.
        const int indent = metrics.averageCharWidth() * 2;
        const QString text = metrics.elidedText(title(), Qt::ElideRight, width() - 2 * indent);
        const QRect gap(indent - 2, 0, metrics.horizontalAdvance(text) + 4, metrics.height());
        painter.fillRect(gap, palette().color(backgroundRole()));
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::WindowText));
        painter.drawText(gap, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
};

// Static text shows "&x" as an underlined x and "&&" as "&".
QString WithoutMnemonics(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

void ShowText(Window* window, const QString& text) {
    switch (window->kind) {
        case Kind::PushButton:
        case Kind::CheckBox:
            static_cast<QAbstractButton*>(window->widget.data())->setText(text);
            break;
        case Kind::GroupBox:
            static_cast<QGroupBox*>(window->widget.data())->setTitle(text);
            break;
        case Kind::Static:
            static_cast<QLabel*>(window->widget.data())->setText(WithoutMnemonics(text));
            break;
        case Kind::Edit:
            static_cast<QLineEdit*>(window->widget.data())->setText(text);
            break;
        default:
            break;
    }
}

QByteArray ControlText(Window* window) {
    switch (window->kind) {
        case Kind::Edit:
            return ToAnsi(static_cast<QLineEdit*>(window->widget.data())->text());
        case Kind::ComboBox:
            return ToAnsi(static_cast<QComboBox*>(window->widget.data())->currentText());
        default:
            return QByteArray::fromStdString(window->text);
    }
}

// Sends a control's notification to its parent, found by handle when it happens.
void Notify(HWND control, WORD code) {
    Window* window = FindWindow(control);
    if (window == nullptr) return;
    SendMessageA(window->parent, WM_COMMAND, MAKELONG(static_cast<WORD>(window->id), code),
                 reinterpret_cast<LPARAM>(control));
}

QByteArray WholeText(HWND window) {
    const auto length = static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
    QByteArray text(length + 1, '\0');
    const auto copied =
        static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                      reinterpret_cast<LPARAM>(text.data())));
    text.truncate(qBound(0, copied, length));
    return text;
}

}  // namespace

QWidget* CreateStandardControl(Window* window, const char* className, QWidget* parent) {
    const QString name = QString::fromLatin1(className).toUpper();
    const DWORD style = window->style;
    QWidget* widget = nullptr;
    if (name == QLatin1String("BUTTON")) {
        const DWORD type = style & BS_TYPEMASK;
        if (type == BS_GROUPBOX) {
            widget = new GroupFrame(parent);
            widget->setFocusPolicy(Qt::NoFocus);
            window->kind = Kind::GroupBox;
        } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
            widget = new ManualCheckBox(type == BS_AUTOCHECKBOX, parent);
            window->kind = Kind::CheckBox;
        } else {
            auto* button = new QPushButton(parent);
            // Enter is the dialog's business, not the button's.
            button->setAutoDefault(false);
            button->setDefault(type == BS_DEFPUSHBUTTON);
            widget = button;
            window->kind = Kind::PushButton;
        }
    } else if (name == QLatin1String("STATIC")) {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        const DWORD align = style & kStaticAlignMask;
        label->setAlignment(Qt::AlignTop | (align == SS_RIGHT ? Qt::AlignRight
                                            : align == 1      ? Qt::AlignHCenter
                                                              : Qt::AlignLeft));
        // Left, centred and right text wraps at word ends, as on the desktop the templates were
        // made for.
        label->setWordWrap(true);
        widget = label;
        window->kind = Kind::Static;
    } else if (name == QLatin1String("EDIT")) {
        auto* edit = new QLineEdit(parent);
        edit->setFrame((style & WS_BORDER) != 0);
        widget = edit;
        window->kind = Kind::Edit;
    } else if (name == QLatin1String("COMBOBOX")) {
        widget = new QComboBox(parent);
        window->kind = Kind::ComboBox;
    } else {
        return nullptr;
    }
    if (window->kind != Kind::Static && window->kind != Kind::GroupBox) {
        widget->setFocusPolicy((style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
    }
    if ((style & kDisabledStyle) != 0) widget->setEnabled(false);
    return widget;
}

void ConnectNotifications(Window* window) {
    const HWND handle = window->handle;
    QWidget* widget = window->widget;
    switch (window->kind) {
        case Kind::PushButton:
        case Kind::CheckBox:
            QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked,
                             widget, [handle] { Notify(handle, BN_CLICKED); });
            break;
        case Kind::Edit:
            QObject::connect(static_cast<QLineEdit*>(widget), &QLineEdit::textChanged, widget,
                             [handle] { Notify(handle, EN_CHANGE); });
            break;
        case Kind::ComboBox:
            QObject::connect(static_cast<QComboBox*>(widget), &QComboBox::activated, widget,
                             [handle] { Notify(handle, kSelectionChanged); });
            break;
        default:
            break;
    }
}

LRESULT ControlMessage(Window* window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window->widget) return 0;
    auto* combo =
        window->kind == Kind::ComboBox ? static_cast<QComboBox*>(window->widget.data()) : nullptr;
    auto* check =
        window->kind == Kind::CheckBox ? static_cast<QCheckBox*>(window->widget.data()) : nullptr;
    switch (message) {
        case WM_SETTEXT: {
            if (combo != nullptr) return CB_ERR;  // a drop-down list shows only its entries
            const char* text = reinterpret_cast<const char*>(lParam);
            window->text = text == nullptr ? std::string() : std::string(text);
            ShowText(window, FromAnsi(text));
            return TRUE;
        }
        case WM_GETTEXT:
            return CopyOut(ControlText(window), reinterpret_cast<char*>(lParam),
                           static_cast<int>(wParam));
        case WM_GETTEXTLENGTH:
            return ControlText(window).size();
        case BM_GETCHECK:
            return check != nullptr && check->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        case BM_SETCHECK:
            // A two-state box shows any nonzero state as checked.
            if (check != nullptr) check->setChecked(wParam != BST_UNCHECKED);
            return 0;
        case CB_ADDSTRING: {
            if (combo == nullptr) return CB_ERR;
            const int selected = combo->currentIndex();
            combo->addItem(FromAnsi(reinterpret_cast<const char*>(lParam)));
            // Adding never selects: the first entry would otherwise become current.
            if (selected < 0) combo->setCurrentIndex(-1);
            return combo->count() - 1;
        }
        case CB_GETCOUNT:
            return combo == nullptr ? CB_ERR : combo->count();
        case CB_GETCURSEL:
            return combo == nullptr || combo->currentIndex() < 0 ? CB_ERR : combo->currentIndex();
        case CB_SETCURSEL: {
            if (combo == nullptr) return CB_ERR;
            const auto index = static_cast<std::int32_t>(wParam);
            if (index < 0 || index >= combo->count()) {
                combo->setCurrentIndex(-1);
                return CB_ERR;
            }
            combo->setCurrentIndex(index);
            return index;
        }
        default:
            return 0;
    }
}

HWND CreateChild(const char* className, const char* text, DWORD style, const QRect& rect,
                 HWND parent, int id, void* param) {
    Window* parentRecord = FindWindow(parent);
    if (parentRecord == nullptr || className == nullptr) return nullptr;
    QWidget* parentWidget = ClientOf(parentRecord);
    if (parentWidget == nullptr) return nullptr;

    auto record = std::make_unique<Window>();
    record->parent = parent;
    record->id = id;
    record->style = style;
    record->text = text == nullptr ? std::string() : std::string(text);
    QWidget* widget = nullptr;
    const WindowClass* windowClass = FindWindowClass(className);
    if (windowClass != nullptr) {
        widget = CreateClassWidget(parentWidget);
        record->kind = Kind::Custom;
        record->windowClass = windowClass;
        record->extra.assign(static_cast<std::size_t>(std::max(0, windowClass->wndExtra)), 0);
        widget->setFocusPolicy(Qt::NoFocus);
    } else {
        if (IsAtom(className)) return nullptr;  // an atom no class is registered under
        widget = CreateStandardControl(record.get(), className, parentWidget);
        if (widget == nullptr) return nullptr;
    }
    widget->setObjectName(QStringLiteral("control_%1").arg(id));
    QRect geometry = rect;
    // A list's template height includes its drop-down part; closed, it is one line high.
    if (record->kind == Kind::ComboBox) {
        geometry.setHeight(std::min(rect.height(), widget->sizeHint().height()));
    }
    widget->setGeometry(geometry);
    record->widget = widget;
    const HWND handle = AddWindow(std::move(record));
    Window* window = FindWindow(handle);
    if (window->kind != Kind::Custom) {
        ShowText(window, FromAnsi(text));
        ConnectNotifications(window);
    } else if (windowClass->proc(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
        ForgetWindowTree(handle);
        delete widget;
        return nullptr;
    }
    if (FindWindow(handle) == nullptr) return nullptr;  // destroyed while being created
    widget->setVisible((style & WS_VISIBLE) != 0);
    return handle;
}

}  // namespace dozqt

using namespace dozqt;

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    return SetDlgItemTextA(dialog, id, int_field::Format(value, isSigned != FALSE).c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    HWND control = GetDlgItem(dialog, id);
    const std::optional<UINT> value =
        control != nullptr
            ? int_field::Parse(std::string_view(WholeText(control)), isSigned != FALSE)
            : std::nullopt;
    if (translated != nullptr) *translated = value.has_value() ? TRUE : FALSE;
    return value.value_or(0);
}

BOOL SetDlgItemTextA(HWND dialog, int id, const char* text) {
    HWND control = GetDlgItem(dialog, id);
    return control == nullptr ? FALSE : SetWindowTextA(control, text);
}

UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        if (buffer != nullptr && size > 0) buffer[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(control, buffer, size));
}

BOOL SetWindowTextA(HWND window, const char* text) {
    if (FindWindow(window) == nullptr) return FALSE;
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextA(HWND window, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    buffer[0] = '\0';
    if (FindWindow(window) == nullptr) return 0;
    return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(size),
                                         reinterpret_cast<LPARAM>(buffer)));
}

BOOL EnableWindow(HWND window, BOOL enable) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) return FALSE;
    // Only the window's own state counts, not its parent's.
    const bool wasDisabled = widget->testAttribute(Qt::WA_ForceDisabled);
    widget->setEnabled(enable != FALSE);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
    QWidget* widget = WidgetOf(window);
    return widget != nullptr && !widget->testAttribute(Qt::WA_ForceDisabled) ? TRUE : FALSE;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) return FALSE;
    SendMessageA(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr || rect == nullptr) return FALSE;
    // A window is placed by the top-left corner of its inside, both here and in SetWindowPos:
    // its frame is the window manager's, added only once the window shows, so a place read from
    // the frame and given back before the frame exists would move the window by the title bar's
    // height at each start. The size is the frame's, as SetWindowPos takes it.
    const QRect r = widget->isWindow()
                        ? QRect(widget->geometry().topLeft(), widget->frameGeometry().size())
                        : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    *rect = {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    Window* record = FindWindow(window);
    if (record == nullptr || rect == nullptr) return FALSE;
    const QSize size = ClientOf(record)->size();
    *rect = {0, 0, size.width(), size.height()};
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags) {
    Window* record = FindWindow(window);
    if (record == nullptr) return FALSE;
    QWidget* widget = record->widget;
    if ((flags & kMoveless) == 0) {
        // A window by its inside (see GetWindowRect), which setGeometry places, as `move` places
        // the frame once there is one; the size stays as the window's layout makes it.
        if (widget->isWindow()) {
            widget->setGeometry(QRect(QPoint(x, y), widget->size()));
        } else {
            widget->move(x, y);
        }
    }
    if ((flags & SWP_NOSIZE) == 0) {
        if (widget->isWindow()) {
            QWidget* client = ClientOf(record);
            const QSize extra = widget->frameGeometry().size() - client->size();
            client->setFixedSize(std::max(0, cx - extra.width()), std::max(0, cy - extra.height()));
        } else {
            widget->resize(std::max(0, cx), std::max(0, cy));
        }
    }
    return TRUE;
}

BOOL IsIconic(HWND window) {
    QWidget* widget = WidgetOf(window);
    return widget != nullptr && widget->isWindow() && widget->isMinimized() ? TRUE : FALSE;
}
