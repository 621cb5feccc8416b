// Qt backend: the handle table and message delivery.
// Implements: SendMessageA, SendDlgItemMessageA, PostMessageA, DestroyWindow, GetDlgItem,
// GetDlgCtrlID, GetModuleHandleA, IsWindow, and the table helpers of qt_backend.h.
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/messages.h"
#include "platform/qt/qt_backend.h"
#include "platform/window.h"
#include "platform/window_class.h"

namespace dozqt {
namespace {

std::map<std::uintptr_t, std::unique_ptr<Window>>& Table() {
    return Backend().windows;
}

constexpr const char* kHandleProperty = "dozHandle";

// A queued message; it finds its window by handle when it is dispatched, so a window destroyed
// meanwhile simply misses it.
class PostedMessage : public QEvent {
  public:
    static QEvent::Type EventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    PostedMessage(HWND w, UINT m, WPARAM wp, LPARAM lp)
        : QEvent(EventType()), window(w), message(m), wParam(wp), lParam(lp) {}
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class Dispatcher : public QObject {
  public:
    void customEvent(QEvent* event) override {
        if (event->type() != PostedMessage::EventType()) return;
        auto* posted = static_cast<PostedMessage*>(event);
        if (FindWindow(posted->window) != nullptr) {
            SendMessageA(posted->window, posted->message, posted->wParam, posted->lParam);
        }
    }
};

Dispatcher& TheDispatcher() {
    static Dispatcher* dispatcher = new Dispatcher;  // lives as long as the program
    return *dispatcher;
}

// Dialogs answer what their procedure leaves alone as the dialog manager does.
LRESULT DialogDefault(Window* window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT:
            window->widget->setWindowTitle(FromAnsi(reinterpret_cast<const char*>(lParam)));
            return TRUE;
        case WM_GETTEXT:
            return CopyOut(ToAnsi(window->widget->windowTitle()), reinterpret_cast<char*>(lParam),
                           static_cast<int>(wParam));
        case WM_GETTEXTLENGTH:
            return ToAnsi(window->widget->windowTitle()).size();
        case WM_CLOSE: {
            // Posted, with the Cancel button's handle if there is one, as the dialog manager does.
            HWND cancel = FindChild(window->handle, IDCANCEL);
            PostMessageA(window->handle, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(cancel));
            return 0;
        }
        default:
            return 0;
    }
}

void CollectTree(HWND handle, std::vector<HWND>& out) {
    Window* window = FindWindow(handle);
    if (window == nullptr) return;
    out.push_back(handle);
    for (HWND child : window->children) CollectTree(child, out);
}

}  // namespace

HWND AddWindow(std::unique_ptr<Window> window) {
    const std::uintptr_t n = Backend().nextWindow++;
    // The low 16 bits are never 0, so a control's handle never reads as a menu command's 0.
    const std::uintptr_t value = (n << 16) | ((n & 0xFFF) << 4) | 0xA;
    auto handle = reinterpret_cast<HWND>(value);
    window->handle = handle;
    if (window->widget) window->widget->setProperty(kHandleProperty, QVariant::fromValue(value));
    if (Window* parent = FindWindow(window->parent)) parent->children.push_back(handle);
    Table()[value] = std::move(window);
    return handle;
}

Window* FindWindow(HWND handle) {
    auto it = Table().find(reinterpret_cast<std::uintptr_t>(handle));
    return it == Table().end() ? nullptr : it->second.get();
}

void ForgetWindowTree(HWND handle) {
    std::vector<HWND> tree;
    CollectTree(handle, tree);
    if (tree.empty()) return;
    // Take the tree out of its parent first, so a WM_DESTROY handler cannot reach it twice.
    if (Window* root = FindWindow(handle)) {
        if (Window* parent = FindWindow(root->parent)) {
            auto& siblings = parent->children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
        }
    }
    for (HWND h : tree) {
        KillWindowTimers(h);
        EndJoystickCapture(h);
    }
    // The parent hears WM_DESTROY before its children, as on the desktop.
    for (HWND h : tree) {
        Window* window = FindWindow(h);
        if (window == nullptr) continue;
        if (window->kind == Kind::Dialog && window->dialogProc != nullptr) {
            window->dialogProc(h, WM_DESTROY, 0, 0);
        } else if (window->kind == Kind::Custom && window->windowClass != nullptr) {
            window->windowClass->proc(h, WM_DESTROY, 0, 0);
        }
    }
    for (HWND h : tree) {
        auto it = Table().find(reinterpret_cast<std::uintptr_t>(h));
        if (it == Table().end()) continue;
        if (it->second->menu != nullptr) ForgetMenu(it->second->menu);
        if (it->second->widget) it->second->widget->setProperty(kHandleProperty, QVariant());
        Table().erase(it);
    }
}

HWND HandleOfWidget(const QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        const QVariant value = widget->property(kHandleProperty);
        if (value.isValid()) {
            auto handle = reinterpret_cast<HWND>(value.value<std::uintptr_t>());
            if (FindWindow(handle) != nullptr) return handle;
        }
    }
    return nullptr;
}

QWidget* WidgetOf(HWND handle) {
    Window* window = FindWindow(handle);
    return window == nullptr ? nullptr : window->widget.data();
}

QWidget* ClientOf(Window* window) {
    return window->client ? window->client.data() : window->widget.data();
}

HWND FindChild(HWND parent, int id) {
    Window* window = FindWindow(parent);
    if (window == nullptr) return nullptr;
    for (HWND child : window->children) {
        Window* c = FindWindow(child);
        if (c != nullptr && c->id == id) return child;
    }
    return nullptr;
}

QString FromAnsi(const char* text, int length) {
    if (text == nullptr) return {};
    // Latin-1 keeps every byte the program writes, so text reads back exactly as written.
    return QString::fromLatin1(text,
                               length < 0 ? static_cast<qsizetype>(std::strlen(text)) : length);
}

QByteArray ToAnsi(const QString& text) {
    return text.toLatin1();
}

int CopyOut(const QByteArray& text, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    const int count = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.constData(), static_cast<std::size_t>(count));
    buffer[count] = '\0';
    return count;
}

}  // namespace dozqt

using namespace dozqt;

LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = FindWindow(handle);
    if (window == nullptr) return 0;
    switch (window->kind) {
        case Kind::Dialog: {
            const INT_PTR answer = window->dialogProc != nullptr
                                       ? window->dialogProc(handle, message, wParam, lParam)
                                       : FALSE;
            if (answer != FALSE) return answer;
            window = FindWindow(handle);  // the procedure may have destroyed it
            return window == nullptr ? 0 : DialogDefault(window, message, wParam, lParam);
        }
        case Kind::Custom:
            return window->windowClass != nullptr
                       ? window->windowClass->proc(handle, message, wParam, lParam)
                       : 0;
        default:
            return ControlMessage(window, message, wParam, lParam);
    }
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = FindChild(dialog, id);
    return control == nullptr ? 0 : SendMessageA(control, message, wParam, lParam);
}

BOOL PostMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (FindWindow(handle) == nullptr) return FALSE;
    QCoreApplication::postEvent(&TheDispatcher(),
                                new PostedMessage(handle, message, wParam, lParam));
    return TRUE;
}

BOOL DestroyWindow(HWND handle) {
    Window* window = FindWindow(handle);
    if (window == nullptr) return FALSE;
    QPointer<QWidget> widget = window->widget;
    const bool isDialog = window->kind == Kind::Dialog;
    if (ModalState* modal = window->modal) {
        modal->ended = true;
        modal->result = 0;
        if (modal->loop != nullptr) modal->loop->quit();
    }
    ForgetWindowTree(handle);
    if (widget) widget->hide();
    // A dialog's own call deletes its widget once its loop has returned; no handler of it is
    // running then.
    if (!isDialog && widget) widget->deleteLater();
    return TRUE;
}

BOOL IsWindow(HWND handle) {
    return FindWindow(handle) != nullptr ? TRUE : FALSE;
}

HWND GetDlgItem(HWND dialog, int id) {
    return FindChild(dialog, id);
}

int GetDlgCtrlID(HWND control) {
    Window* window = FindWindow(control);
    return window == nullptr || window->kind == Kind::Dialog ? 0 : window->id;
}

HINSTANCE GetModuleHandleA(const char* moduleName) {
    // One module: the program. The value only has to be nonzero and stable.
    static const auto instance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000));
    return moduleName == nullptr ? instance : nullptr;
}
