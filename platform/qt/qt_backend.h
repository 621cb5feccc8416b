// Internals shared by the Qt backend's files: the backend's state, the handle table and the
// widgets behind handles. Nothing here is seen by the program; tests of this backend use it to
// reach the widgets and to start from a fresh backend.
#pragma once

#include <QAction>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/window_class.h"

class QEventLoop;

namespace dozqt {

enum class Kind { Dialog, PushButton, CheckBox, GroupBox, Static, Edit, ComboBox, Custom };

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    WNDCLASSA record{};  // as registered; its name points at `name`
    WNDPROC proc = nullptr;
    int wndExtra = 0;
    HBRUSH background = nullptr;
};

// What a running dialog's call waits for.
struct ModalState {
    QEventLoop* loop = nullptr;
    bool ended = false;
    INT_PTR result = 0;
};

struct Window {
    HWND handle = nullptr;
    Kind kind = Kind::Custom;
    QPointer<QWidget> widget;  // the window itself
    QPointer<QWidget> client;  // where its children live (for dialogs: below the menu bar)
    HWND parent = nullptr;
    std::vector<HWND> children;  // in creation order, which is also the tab order
    int id = 0;
    DWORD style = 0;
    DLGPROC dialogProc = nullptr;
    const WindowClass* windowClass = nullptr;
    std::string text;  // the text of windows whose widget does not hold it
    std::vector<unsigned char> extra;
    HMENU menu = nullptr;
    // The modal loop of a dialog, owned by its DialogBoxParamA call.
    ModalState* modal = nullptr;
    // Painting of registered-class windows.
    bool erasePending = true;
    bool inPaintEvent = false;
    QRect paintRect;
};

// A menu bar built from a menu template, with its items by identifier.
struct Menu {
    QPointer<QMenuBar> bar;
    std::map<UINT, QPointer<QAction>> items;
};

struct Brush {
    std::optional<QColor> color;  // none: the hollow brush
    bool stock = false;
};

inline constexpr int kStockBrushes = 6;  // WHITE, LTGRAY, GRAY, DKGRAY, BLACK and the hollow brush

// A device context wraps a QPainter on the window's widget, inside its paint event only.
struct DeviceContext {
    HWND window = nullptr;
    std::unique_ptr<QPainter> painter;
    COLORREF textColor = RGB(0, 0, 0);
    int bkMode = 2;  // OPAQUE
    COLORREF bkColor = RGB(255, 255, 255);
    HGDIOBJ brush = nullptr;
    std::optional<QColor> brushColor;
    // A memory context (CreateCompatibleDC) holds a picture instead of a painter.
    bool memory = false;
    std::uintptr_t bitmap = 0;
    HGDIOBJ font = nullptr;  // none: the window's own font
};

// Everything the backend keeps between calls (the joystick service and the timers keep their
// own). The handle counters run on across a reset, so a handle from before it finds nothing;
// class atoms start again, since every class is gone.
class WindowTimer;  // timers.cpp

struct BackendState {
    std::map<std::uintptr_t, std::unique_ptr<Window>> windows;
    std::uintptr_t nextWindow = 1;
    std::map<std::string, std::unique_ptr<WindowClass>> classes;  // by lower-case name
    ATOM nextAtom = 0xC000;  // where the desktop's registered atoms begin
    std::map<std::uintptr_t, Menu> menus;
    std::uintptr_t nextMenu = 1;
    std::map<std::uintptr_t, Brush> objects;  // brushes
    std::map<std::uintptr_t, std::unique_ptr<DeviceContext>> contexts;
    std::map<std::uintptr_t, QImage> bitmaps;
    std::map<std::uintptr_t, QRect> regions;
    std::uintptr_t placeholderBitmap = 0;  // what a new memory context holds
    std::uintptr_t nextObject =
        1;  // brushes, bitmaps, regions and device contexts share one series
    std::uintptr_t stockBrushes[kStockBrushes] = {};
    // Fonts by handle: the pixel height of the characters, 0 for the window's own size.
    std::map<std::uintptr_t, int> fonts;
    std::uintptr_t windowFont = 0;  // the font a context starts with
    std::string
        modulePath;  // what GetModuleFileNameA reports (tests move it); empty: the program file
    // Running timers by window and identifier; a window's go when it is forgotten. The joystick
    // service is not here: SDL's joystick subsystem belongs to the process, and its capture ends
    // with its window too.
    std::map<std::pair<std::uintptr_t, UINT_PTR>, WindowTimer*> timers;
};
BackendState& Backend();

// Back to a fresh backend: every window destroyed (as DestroyWindow does), no classes, menus,
// brushes or device contexts, the module path the program file's. Only while no dialog runs.
void ResetBackend();

#ifdef DOZ_TEST_HOOKS
// Tests put the program file elsewhere, so the settings file beside it is theirs (files.cpp).
void SetModulePath(const std::string& path);
#endif

// The handle table. Handles are never reused within a run, so a stale handle finds nothing.
HWND AddWindow(std::unique_ptr<Window> window);
Window* FindWindow(HWND handle);
// Sends WM_DESTROY down the tree, drops the handles, stops timers and joystick capture. The
// widgets are left to the caller (a dialog's loop deletes its own once it has returned).
void ForgetWindowTree(HWND handle);
HWND HandleOfWidget(const QWidget* widget);
QWidget* WidgetOf(HWND handle);
// The widget that holds a window's children.
QWidget* ClientOf(Window* window);
HWND FindChild(HWND parent, int id);

// Built-in handling of standard controls' messages (controls.cpp).
LRESULT ControlMessage(Window* window, UINT message, WPARAM wParam, LPARAM lParam);
// Creates a standard control's widget under `parent`; nullptr for an unknown class.
QWidget* CreateStandardControl(Window* window, const char* className, QWidget* parent);
// Connects a control's notifications to WM_COMMAND for its dialog once it has its handle.
void ConnectNotifications(Window* window);
// Creates any child window (standard control or registered class) and sends WM_CREATE;
// returns 0 on failure. The rectangle is in pixels, relative to the parent's client area.
HWND CreateChild(const char* className, const char* text, DWORD style, const QRect& rect,
                 HWND parent, int id, void* param);

// Registered classes (window_class.cpp).
// A class name below 0x10000 is an atom, as RegisterClassA returns it.
bool IsAtom(const char* className);
// The class of that name or atom; nullptr when none is registered.
const WindowClass* FindWindowClass(const char* name);
// The widget of a registered-class window: its paint events become WM_PAINT.
QWidget* CreateClassWidget(QWidget* parent);

// Menus (menu.cpp).
HMENU BuildMenuBar(const char* templateName, QWidget* owner, HWND window, QWidget** bar);
void ForgetMenu(HMENU menu);
QAction* MenuAction(HMENU menu, UINT id);

// Timers and joystick capture end with their window.
void KillWindowTimers(HWND window);
void EndJoystickCapture(HWND window);
// How many capture polls ran since the process started: tests count polls, never milliseconds.
unsigned long CapturePolls();

// Fonts (font.cpp). SelectObject and DeleteObject hand font handles here: true when `object`
// is a font, with the font it replaces in `previous`.
bool SelectFontObject(HDC dc, HGDIOBJ object, HGDIOBJ* previous);
bool DeleteFontObject(HGDIOBJ object);

// Text as the program's 8-bit strings carry it.
QString FromAnsi(const char* text, int length = -1);
QByteArray ToAnsi(const QString& text);
// Copies at most size - 1 characters and a terminator; returns the count copied.
int CopyOut(const QByteArray& text, char* buffer, int size);

// The joystick service starts SDL's joystick subsystem on first use; false when it cannot.
bool JoystickServiceWorks();

// Gives the application the program's icon (built in at 32, 48 and 256 pixels), so the title bar
// and the taskbar show it rather than a generic one.
void SetProgramIcon();

}  // namespace dozqt
