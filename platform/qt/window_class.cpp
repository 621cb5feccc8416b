// Qt backend: registered window classes and their windows.
// Implements: RegisterClassA, GetClassInfoA, GetClassLongA, DefWindowProcA, SetWindowLongA,
// GetWindowLongA, CreateWindowExA; the widget whose paint events reach the class procedure as
// WM_PAINT.
#include <QPaintEvent>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "platform/messages.h"
#include "platform/paint.h"
#include "platform/qt/qt_backend.h"
#include "platform/window.h"
#include "platform/window_class.h"

namespace dozqt {
namespace {

// Class names compare without regard to case, as on the desktop.
std::string Key(const char* name) {
    // Lowers each byte through unsigned char, since std::tolower is undefined for negative char
    // values; "Button" and "BUTTON" both give the key "button".
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

// The map owns each class record and is keyed by the lowered name, so one name in any case finds
// one record.
std::map<std::string, std::unique_ptr<WindowClass>>& Classes() {
    return Backend().classes;
}

// Negative offsets name the style and the identifier; GetWindowLongA answers them before its range
// check, while SetWindowLongA rejects every negative offset.
constexpr int kStyleOffset = -16;  // GWL_STYLE
constexpr int kIdOffset = -12;     // GWL_ID

class ClassWidget : public QWidget {
  public:
    explicit ClassWidget(QWidget* parent) : QWidget(parent) {}

  protected:
    // Turns Qt's paint event into a WM_PAINT sent through the window's procedure, marking the
    // record as painting and storing the area Qt asked for before the message goes out.
    void paintEvent(QPaintEvent* event) override {
        const HWND self = HandleOfWidget(this);
        Window* window = FindWindow(self);
        // Nothing is sent when no window record has this handle or the record now belongs to
        // another widget.
        if (window == nullptr || window->widget != this) return;
        window->inPaintEvent = true;
        window->paintRect = event->rect();
        SendMessageA(self, WM_PAINT, 0, 0);
        // The procedure may destroy the window while handling WM_PAINT, so the record is looked up
        // again instead of reusing `window`, which could then dangle.
        if (Window* after = FindWindow(self)) after->inPaintEvent = false;
    }
};

}  // namespace

// A value that fits in 16 bits is taken as an atom passed in place of a name pointer.
bool IsAtom(const char* className) {
    return reinterpret_cast<std::uintptr_t>(className) < 0x10000;
}

const WindowClass* FindWindowClass(const char* name) {
    if (name == nullptr) return nullptr;
    // The map is keyed by name, so finding a class by atom walks every record.
    if (IsAtom(name)) {
        const auto atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
        for (const auto& [key, record] : Classes()) {
            if (record->atom == atom) return record.get();
        }
        return nullptr;
    }
    auto it = Classes().find(Key(name));
    return it == Classes().end() ? nullptr : it->second.get();
}

QWidget* CreateClassWidget(QWidget* parent) {
    return new ClassWidget(parent);
}

}  // namespace dozqt

using namespace dozqt;

// Returns 0 for a null class, no procedure, an atom or empty string as the name, negative extra
// bytes, or no atoms left. It also returns 0 for a name already registered in any case or equal to
// a built-in control class, so "BUTTON" (key "button") is refused.
ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr ||
        windowClass->lpszClassName == nullptr || IsAtom(windowClass->lpszClassName) ||
        windowClass->lpszClassName[0] == '\0' || windowClass->cbWndExtra < 0 ||
        Backend().nextAtom == 0) {
        return 0;
    }
    const std::string key = Key(windowClass->lpszClassName);
    if (Classes().count(key) != 0) return 0;
    for (const char* builtIn : {"button", "static", "edit", "combobox"}) {
        if (key == builtIn) return 0;
    }
    auto record = std::make_unique<WindowClass>();
    record->name = windowClass->lpszClassName;
    record->proc = windowClass->lpfnWndProc;
    record->wndExtra = windowClass->cbWndExtra;
    record->background = windowClass->hbrBackground;
    record->record = *windowClass;
    // The copied record points at the record's own copy of the name, so GetClassInfoA never hands
    // back the caller's pointer, which need not outlive the call.
    record->record.lpszClassName = record->name.c_str();
    record->atom = Backend().nextAtom++;  // after 0xFFFF it wraps to 0: no atoms are left
    const ATOM atom = record->atom;
    Classes()[key] = std::move(record);
    return atom;
}

BOOL GetClassInfoA(HINSTANCE, const char* className, WNDCLASSA* windowClass) {
    const WindowClass* found = FindWindowClass(className);
    if (found == nullptr || windowClass == nullptr) return FALSE;
    *windowClass = found->record;
    return TRUE;
}

UINT_PTR GetClassLongA(HWND window, int index) {
    const Window* record = FindWindow(window);
    // Only the background brush is answered; any other index gives 0.
    if (record == nullptr || record->windowClass == nullptr || index != GCL_HBRBACKGROUND) {
        return 0;
    }
    return reinterpret_cast<UINT_PTR>(record->windowClass->background);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* record = FindWindow(window);
    if (record == nullptr) return 0;
    switch (message) {
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            // A null text clears the window's text rather than failing.
            record->text = text == nullptr ? std::string() : std::string(text);
            return TRUE;
        }
        case WM_GETTEXT:
            return CopyOut(QByteArray::fromStdString(record->text), reinterpret_cast<char*>(lParam),
                           static_cast<int>(wParam));
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(record->text.size());
        case WM_PAINT: {
            // Validates the window; BeginPaint erases with the class background.
            PAINTSTRUCT paint{};
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        default:
            return 0;
    }
}

LONG SetWindowLongA(HWND window, int offset, LONG value) {
    Window* record = FindWindow(window);
    // The four bytes must lie inside the window's extra bytes at a multiple of 4: with 8 extra
    // bytes, offsets 0 and 4 pass and 8 fails since 8 + 4 > 8. Failure returns 0, the same as a
    // previous value of 0.
    if (record == nullptr || offset < 0 || offset % 4 != 0 ||
        static_cast<std::size_t>(offset) + 4 > record->extra.size()) {
        return 0;
    }
    LONG previous;
    // memcpy reads and writes the LONG without assuming the byte buffer is aligned for it.
    std::memcpy(&previous, record->extra.data() + offset, sizeof previous);
    std::memcpy(record->extra.data() + offset, &value, sizeof value);
    return previous;
}

LONG GetWindowLongA(HWND window, int offset) {
    Window* record = FindWindow(window);
    if (record == nullptr) return 0;
    if (offset == kStyleOffset) return static_cast<LONG>(record->style);
    if (offset == kIdOffset) return record->id;
    if (offset < 0 || offset % 4 != 0 ||
        static_cast<std::size_t>(offset) + 4 > record->extra.size()) {
        return 0;
    }
    LONG value;
    std::memcpy(&value, record->extra.data() + offset, sizeof value);
    return value;
}

HWND CreateWindowExA(DWORD, const char* className, const char* text, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU idOrMenu, HINSTANCE, void* param) {
    // Only child windows are made here; a child's menu handle is its identifier.
    const auto id = static_cast<int>(reinterpret_cast<std::intptr_t>(idOrMenu));
    // Negative sizes are clamped to 0, so a width of -5 makes a zero-width child.
    return CreateChild(className, text, style, QRect(x, y, std::max(0, width), std::max(0, height)),
                       parent, id, param);
}
