// The headless backend's in-memory world, shared by its files.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/cursor.h"
#include "platform/headless/headless.h"
#include "platform/joystick_events.h"
#include "platform/types.h"
#include "platform/window_class.h"

namespace headless::detail {

struct MenuItem {
    UINT id;
    std::string text;
    bool checked;
};

struct Window {
    std::uintptr_t handle = 0;
    std::string name;  // as the trace shows it: "MainDialog", "MainDialog:113"
    std::string className;
    std::string templateName;
    DWORD style = 0;
    int id = 0;
    std::string text;
    bool enabled = true;
    bool alive = true;
    Window* parent = nullptr;
    std::vector<Window*> children;
    DLGPROC dialogProc = nullptr;  // dialogs
    WNDPROC classProc = nullptr;   // windows of registered classes
    UINT check = 0;
    std::vector<std::string> items;
    int selection = -1;
    std::vector<LONG> extra;
    RECT rect{};
    bool iconic = false;
    bool hasMenu = false;
    std::vector<MenuItem> menu;
    bool isDialog = false;
    bool ended = false;
    INT_PTR result = 0;
    bool paintPending = false;
    bool erasePending = false;
    int repaintRequests = 0;
    // Painting: what the paint under way has drawn so far, what the last finished one drew,
    // and the clip selected into its context (none: the client area).
    std::vector<Drawn> drawing;
    std::vector<Drawn> lastPaint;
    std::optional<RECT> clip;
};

struct Bitmap {
    WORD resourceId;  // 0 for a memory context's placeholder
    int width;
    int height;
};

struct Timer {
    Window* window;
    UINT_PTR id;
    UINT period;
    DWORD due;  // never before now: a timer that fell due during a jump is pending at the new time
    // How long a pending timer had been due when the jumps ended: of timers pending together, the
    // one that fell due first is delivered first, so a slow handler starves none of the others.
    std::uint64_t overdue;
    std::uint64_t order;
    bool joystickPoll;  // the joystick service's capture poll for `window`, not a window timer
};

struct Posted {
    Window* window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

struct RegisteredClass {
    WNDCLASSA record;
    std::string name;
};

struct State {
    std::vector<std::unique_ptr<Window>> windows;
    std::map<std::string, RegisteredClass> classes;  // by upper-case name
    std::vector<Timer> timers;
    std::uint64_t timerOrder = 0;
    int failSetTimer = 0;
    std::deque<Posted> posted;
    DWORD now = 0;
    JoystickSetup joystick;
    JOYINFO stick{kJoystickCentre, kJoystickCentre, 0, 0};
    bool stickPlugged = true;
    bool stickLostSincePoll = false;  // unplugged since the last poll, perhaps back already
    Window* capture = nullptr;        // its poll is a Timer with joystickPoll set
    JoystickEventSource captureEvents;
    Driver* driver = nullptr;
    std::function<void(const std::string&)> trace;
    int quiet = 0;
    std::string modulePath = "/opt/doz/doz";
    std::map<std::string, std::string> files;
    std::map<std::string, bool> readOnly;
    std::set<std::string> readOnlyFolders;
    std::string userProfileFolder = "/home/operator/.config/doz";  // "" when the user has none
    std::set<std::string> profilesLockedElsewhere;  // held by another, as a test says
    INT_PTR shellResult = 42;
    BOOL helpResult = TRUE;
    // The cursor shown: a standard cursor's handle is its identifier.
    HCURSOR cursor = reinterpret_cast<HCURSOR>(const_cast<char*>(IDC_ARROW));
    std::set<std::string> brokenTemplates;
    // Drawing objects by handle: bitmaps, regions (their rectangles) and memory contexts (the
    // bitmap selected into each).
    std::map<std::uintptr_t, Bitmap> bitmaps;
    std::map<std::uintptr_t, RECT> regions;
    std::map<std::uintptr_t, std::uintptr_t> memoryContexts;
};

State& S();
Window* Find(HWND window);
Window* FindMenuOwner(HMENU menu);
HWND H(const Window* window);
HMENU MenuHandle(const Window* window);
Window* NewWindow(const std::string& className, Window* parent);
Window* Child(Window* dialog, int id);
// Delivers to the window's procedure (dialog, registered class or standard control), untraced.
LRESULT Dispatch(Window* window, UINT message, WPARAM wParam, LPARAM lParam);
void DestroyTree(Window* window);
// Starts a timer (or the capture poll) due a period from now.
void Schedule(Window* window, UINT_PTR id, UINT period, bool joystickPoll);
// The capture poll: reads the scripted stick and queues what changed for the capture window.
void PollJoystick();

// Fonts (font.cpp): SelectObject hands every handle here; true when `object` is a font, with the
// font it replaces in `previous`.
bool SelectFont(HDC dc, HGDIOBJ object, HGDIOBJ* previous);
// DeleteObject hands every handle here; a font's record goes.
void DeleteFont(HGDIOBJ object);

// Trace helpers: one line per call when tracing and not quiet.
bool On();
void Line(const std::string& text);
std::string Arg(HWND window);
std::string Arg(const char* text);
std::string Hex(std::uint64_t value);
std::string MessageName(UINT message);
// The two parameters as the trace shows them: the error notification's as code and text.
std::string Params(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace headless::detail
