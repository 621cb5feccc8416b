// The headless world: handle table, trace, reset, and looking at windows.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/headless/state.h"
#include "platform/message_names.h"
#include "platform/messages.h"
#include "platform/trace_text.h"

namespace headless::detail {

// The one world, built on first use and never replaced: Reset empties its fields in place, so
// every file reaching it through this call shares the same object.
State& S() {
    static State state;
    return state;
}

// Handles are (index + 1) * 16 + 8, so their low 16 bits are never 0.
HWND H(const Window* window) {
    // Only the stored number is cast to a handle, and a null window gives a null handle. A
    // destroyed window keeps its slot and so its handle until Reset.
    return window ? reinterpret_cast<HWND>(window->handle) : nullptr;
}

// The menu handle is the window handle plus 4, so its low four bits are 12 (for example, the first
// window 24 gives menu 28). FindMenuOwner relies on that to step back to the window.
HMENU MenuHandle(const Window* window) {
    return window && window->hasMenu ? reinterpret_cast<HMENU>(window->handle + 4) : nullptr;
}

namespace {
// Turns a handle value back into a slot. It rejects values below 24 (the first slot's handle) or
// whose low four bits are not 8, then takes index = value / 16 - 1; for example, 40 gives 2 - 1 =
// slot 1. Out-of-range slots and destroyed windows both give null, so a stale handle looks like no
// window at all.
Window* ByValue(std::uintptr_t value) {
    if (value < 24 || (value & 0xF) != 8) return nullptr;
    const std::size_t index = value / 16 - 1;
    auto& windows = S().windows;
    if (index >= windows.size()) return nullptr;
    Window* w = windows[index].get();
    return w->alive ? w : nullptr;
}
}  // namespace

Window* Find(HWND window) {
    return ByValue(reinterpret_cast<std::uintptr_t>(window));
}

// Requiring hasMenu keeps a window without a menu from answering to its handle plus 4.
Window* FindMenuOwner(HMENU menu) {
    const auto value = reinterpret_cast<std::uintptr_t>(menu);
    if ((value & 0xF) != 12) return nullptr;
    Window* w = ByValue(value - 4);
    return w && w->hasMenu ? w : nullptr;
}

Window* NewWindow(const std::string& className, Window* parent) {
    auto& windows = S().windows;
    auto w = std::make_unique<Window>();
    // The size is read before the push, so the new window's index is the old size and the handle
    // matches what ByValue decodes: an empty table gives 24 for index 0, the next window 40.
    w->handle = (windows.size() + 1) * 16 + 8;
    w->className = className;
    w->parent = parent;
    // The parent keeps a raw pointer while the table owns the window, so the pointer stays valid
    // until Reset clears the table.
    if (parent) parent->children.push_back(w.get());
    windows.push_back(std::move(w));
    return windows.back().get();
}

// Searches only direct children and skips destroyed ones; if two children share an id, the first
// created wins.
Window* Child(Window* dialog, int id) {
    if (!dialog) return nullptr;
    for (Window* c : dialog->children) {
        if (c->alive && c->id == id) return c;
    }
    return nullptr;
}

// Marks windows dead rather than freeing them, children first, so their handles still decode and
// their names still show in the trace. It then drops their timers (the capture poll included),
// their queued posts and the capture. An already dead window returns at once, so a second call
// does nothing.
void DestroyTree(Window* window) {
    if (!window || !window->alive) return;
    for (Window* c : window->children) DestroyTree(c);
    window->alive = false;
    auto& st = S();
    std::erase_if(st.timers, [window](const Timer& t) { return t.window == window; });
    std::erase_if(st.posted, [window](const Posted& p) { return p.window == window; });
    if (st.capture == window) st.capture = nullptr;
}

// Tracing needs a sink and no open QuietScope; quiet is a counter, so nested scopes add up.
bool On() {
    return S().trace && S().quiet == 0;
}

void Line(const std::string& text) {
    if (On()) S().trace(text);
}

std::string Arg(HWND window) {
    return WindowName(window);
}
std::string Arg(const char* text) {
    return Quote(text);
}

// The 24-byte buffer fits "0x", up to 16 hex digits and the terminator.
std::string Hex(std::uint64_t value) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(value));
    return buf;
}

// The names spelled out here win; any other message is looked up in the shared name table, and an
// unknown one shows as hex, for example 0x1234.
std::string MessageName(UINT message) {
    switch (message) {
        case WM_CREATE:
            return "WM_CREATE";
        case WM_SETTEXT:
            return "WM_SETTEXT";
        case WM_GETTEXT:
            return "WM_GETTEXT";
        case WM_PAINT:
            return "WM_PAINT";
        case WM_CLOSE:
            return "WM_CLOSE";
        case WM_INITDIALOG:
            return "WM_INITDIALOG";
        case WM_COMMAND:
            return "WM_COMMAND";
        case WM_TIMER:
            return "WM_TIMER";
        case WM_USER:
            return "WM_USER";
        case MM_DOZ1MOVE:
            return "MM_DOZ1MOVE";
        case MM_DOZ1BUTTONDOWN:
            return "MM_DOZ1BUTTONDOWN";
        case MM_DOZ1BUTTONUP:
            return "MM_DOZ1BUTTONUP";
        case MM_DOZ1LOST:
            return "MM_DOZ1LOST";
        case BM_GETCHECK:
            return "BM_GETCHECK";
        case BM_SETCHECK:
            return "BM_SETCHECK";
        case CB_ADDSTRING:
            return "CB_ADDSTRING";
        case CB_GETCURSEL:
            return "CB_GETCURSEL";
        case CB_SETCURSEL:
            return "CB_SETCURSEL";
        default:
            if (const auto* named = FindMessageName(message)) return named->name;
            return Hex(message);
    }
}

// Only messages the table marks CodeAndText show wParam as a signed 32-bit code (so 0xFFFFFFFF
// prints -1) and lParam as quoted text; all others show both as hex.
std::string Params(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto* named = FindMessageName(message);
    if (named != nullptr && named->parameters == MessageParameters::CodeAndText) {
        return std::to_string(static_cast<std::int32_t>(wParam)) + ", " +
               Quote(reinterpret_cast<const char*>(lParam));
    }
    return Hex(wParam) + ", " + Hex(static_cast<std::uint64_t>(lParam));
}

}  // namespace headless::detail

namespace headless {

using namespace detail;

// Clearing the windows frees every Window, so the fields holding raw Window pointers (timers,
// posts, capture) are cleared in the same call. The other fields go back to the same values as
// State's initialisers. Slots restart at 24, so a handle kept from before a Reset decodes to
// whichever new window later takes its slot.
void Reset() {
    State& st = S();
    st.windows.clear();
    st.classes.clear();
    st.timers.clear();
    st.timerOrder = 0;
    st.failSetTimer = 0;
    st.posted.clear();
    st.now = 0;
    st.joystick = JoystickSetup{};
    st.stick = JOYINFO{kJoystickCentre, kJoystickCentre, 0, 0};
    st.stickPlugged = true;
    st.stickLostSincePoll = false;
    st.capture = nullptr;
    st.captureEvents = JoystickEventSource{};
    st.driver = nullptr;
    st.trace = nullptr;
    st.quiet = 0;
    st.modulePath = "/opt/doz/doz";
    st.brokenTemplates.clear();
    st.files.clear();
    st.readOnly.clear();
    st.readOnlyFolders.clear();
    st.userProfileFolder = "/home/operator/.config/doz";
    st.profilesLockedElsewhere.clear();
    st.shellResult = 42;
    st.helpResult = TRUE;
    st.cursor = reinterpret_cast<HCURSOR>(const_cast<char*>(IDC_ARROW));
    st.bitmaps.clear();
    st.regions.clear();
    st.memoryContexts.clear();
}

void SetTrace(std::function<void(const std::string&)> sink) {
    // An empty function turns tracing off, since On tests the sink.
    S().trace = std::move(sink);
}
void Trace(const std::string& line) {
    // Unlike Line, this writes even inside a QuietScope.
    if (S().trace) S().trace(line);
}
bool Tracing() {
    return On();
}

QuietScope::QuietScope() {
    ++S().quiet;
}
QuietScope::~QuietScope() {
    --S().quiet;
}

// Decodes as ByValue does but still names a destroyed window, adding "(destroyed)". Values that
// are no slot print as "hwnd:" plus hex; for example, 0x1234 has low bits 4 and so prints that
// way.
std::string WindowName(HWND window) {
    if (window == nullptr) return "NULL";
    auto value = reinterpret_cast<std::uintptr_t>(window);
    if ((value & 0xF) == 8 && value >= 24) {
        const std::size_t index = value / 16 - 1;
        if (index < S().windows.size()) {
            const Window* w = S().windows[index].get();
            return w->alive ? w->name : w->name + "(destroyed)";
        }
    }
    return "hwnd:" + Hex(value);
}

void SetDriver(Driver* driver) {
    S().driver = driver;
}

// Anything that is not a slot counts as ended, as do destroyed windows and those marked by
// EndDialog; it does not check that the window is a dialog.
bool DialogEnded(HWND dialog) {
    auto value = reinterpret_cast<std::uintptr_t>(dialog);
    if ((value & 0xF) != 8 || value < 24) return true;
    const std::size_t index = value / 16 - 1;
    if (index >= S().windows.size()) return true;
    const Window* w = S().windows[index].get();
    return !w->alive || w->ended;
}

HWND FindDialog(const char* templateName) {
    auto& windows = S().windows;
    // Scans newest first, so with nested dialogs of one template the latest open one is found.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const Window* w = it->get();
        if (w->alive && w->isDialog && w->templateName == templateName) return H(w);
    }
    return nullptr;
}

bool IsAlive(HWND window) {
    return Find(window) != nullptr;
}
std::vector<HWND> LiveWindows() {
    std::vector<HWND> live;
    for (const auto& w : S().windows) {
        // Handles come out in creation order.
        if (w->alive) live.push_back(H(w.get()));
    }
    return live;
}
std::string ClassOf(HWND window) {
    Window* w = Find(window);
    return w ? w->className : std::string();
}
std::string TextOf(HWND window) {
    Window* w = Find(window);
    return w ? w->text : std::string();
}
bool EnabledOf(HWND window) {
    Window* w = Find(window);
    return w && w->enabled;
}
UINT CheckOf(HWND window) {
    Window* w = Find(window);
    if (!w) return 0;
    // A registered class is asked through BM_GETCHECK inside a QuietScope, so a test's look leaves
    // no trace; a standard control's field is read directly.
    if (w->classProc) {
        QuietScope quiet;
        return static_cast<UINT>(w->classProc(window, BM_GETCHECK, 0, 0));
    }
    return w->check;
}
std::vector<std::string> ListItemsOf(HWND window) {
    Window* w = Find(window);
    return w ? w->items : std::vector<std::string>{};
}
int ListSelectionOf(HWND window) {
    Window* w = Find(window);
    // -1 means nothing selected or no such window.
    return w ? w->selection : -1;
}
std::vector<HWND> ChildrenOf(HWND window) {
    std::vector<HWND> out;
    if (Window* w = Find(window)) {
        for (Window* c : w->children) {
            if (c->alive) out.push_back(H(c));
        }
    }
    return out;
}
int IdOf(HWND window) {
    Window* w = Find(window);
    return w ? w->id : 0;
}
DWORD StyleOf(HWND window) {
    Window* w = Find(window);
    return w ? w->style : 0;
}
RECT RectOf(HWND window) {
    Window* w = Find(window);
    return w ? w->rect : RECT{};
}
bool PaintRequested(HWND window) {
    Window* w = Find(window);
    return w && w->paintPending;
}
// Returns 1 or 0 for a menu item, and -1 when the window is gone or the id is not among its
// top-level menu items.
int MenuCheckOf(HWND window, UINT id) {
    Window* w = Find(window);
    if (!w) return -1;
    for (const MenuItem& item : w->menu) {
        if (item.id == id) return item.checked ? 1 : 0;
    }
    return -1;
}
void SetIconic(HWND window, bool iconic) {
    // Only the flag changes: nothing is traced and no message is sent.
    if (Window* w = Find(window)) w->iconic = iconic;
}

}  // namespace headless
