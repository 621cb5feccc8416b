// The headless backend's own controls, for tests and the scenario runner: a driven clock, a
// scripted joystick, a driver that answers modal loops, and a trace of every platform call.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/joystick.h"
#include "platform/trace_text.h"
#include "platform/types.h"

namespace headless {

// Everything back to the start: no windows, classes, timers or posted messages; clock at 0;
// a plugged-in joystick at the centre; no driver; no trace.
void Reset();

// ---- Trace: one line per platform call, `Name(args) = result`.
void SetTrace(std::function<void(const std::string&)> sink);
void Trace(const std::string& line);
bool Tracing();
// While one exists, platform calls are not traced (a library's own inner calls).
class QuietScope {
  public:
    QuietScope();
    ~QuietScope();
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;
};
using trace_text::Quote;
std::string WindowName(HWND window);

// ---- Modal loops are run by a driver: the test or the script decides what happens inside.
class Driver {
  public:
    virtual ~Driver() = default;
    // A dialog's modal loop (the main window's included). Deliver events until the dialog has
    // ended (DialogEnded) or there is nothing more to do, then return.
    virtual void RunDialog(HWND dialog, const char* templateName) = 0;
    // A message box is open: deliver events if wanted, then return the answer.
    virtual int AnswerMessageBox(HWND owner, const char* text, const char* caption, UINT type) = 0;
};
void SetDriver(Driver* driver);
bool DialogEnded(HWND dialog);

// ---- Events, delivered as the message loop would. Each writes an `event` line to the trace.
LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Delivers queued posted messages in order until none is left.
void DispatchPosted();
std::size_t PostedCount();

// Operator actions on a dialog's controls.
void ClickControl(HWND dialog, int id);                       // WM_COMMAND, BN_CLICKED
void TypeText(HWND dialog, int id, const std::string& text);  // text set, then EN_CHANGE
void SelectListItem(HWND dialog, int id, int index);          // CB_SETCURSEL
void ChooseMenuItem(HWND window, UINT id);                    // WM_COMMAND, lParam 0
void PressEscape(HWND dialog);                                // WM_COMMAND IDCANCEL, lParam 0
void PressEnter(HWND dialog);                                 // default button, or IDOK
void CloseBox(HWND dialog);                                   // WM_CLOSE; IDCANCEL if unhandled
// Delivers WM_PAINT to every window with a pending repaint.
void PaintPending();

// ---- The clock and timers. One clock for GetTickCount, the timers, the joystick service's
// polls and the motion library; it only ever moves forward.
DWORD Now();
// Moves the clock forward to `milliseconds` without delivering anything, as Sleep does. A time
// before now is refused: the clock stays, the trace says so and the answer is false (to cross
// the 32-bit wrap, Advance).
bool SetNow(DWORD milliseconds);
// Moves the clock on, delivering every timer (and joystick poll) that falls due by the end in
// time order, each at its due time, as an idle message loop would. A timer that fell due during a
// jump (Sleep or SetNow, also inside a handler) is delivered once, however many periods it
// missed, and runs on a period after that delivery; timers pending together come in the order
// they fell due (ties: the one started first), so a handler that outlasts its period starves no
// other timer or poll. A handler that moves the clock past the end leaves it there; what fell due
// meanwhile is delivered by the next Advance (Advance(0) delivers just what is pending).
void Advance(DWORD milliseconds);
// Delivers WM_TIMER now to every running timer, in the order they were started.
void FireTimers();
// The next `count` SetTimer calls fail.
void FailSetTimer(int count);
bool TimerRunning(HWND window, UINT_PTR id);
// Every running timer and joystick capture poll, in the order they were started, with the window
// it runs for, whether or not that window still exists.
struct TimerEntry {
    HWND window;
    UINT_PTR id;
    bool joystickPoll;
};
std::vector<TimerEntry> Timers();

// ---- The joystick service.
struct JoystickSetup {
    UINT deviceCount = 16;    // dozGetNumDevs
    UINT unpluggedReads = 0;  // dozGetPos answers JOYERR_UNPLUGGED this many times first
    UINT readError = 0;       // then this result (0: success)
    UINT capsResult = 0;
    UINT captureResult = 0;  // dozSetCapture's result; nonzero: no capture
    UINT xMin = 0, xMax = 65535, yMin = 0, yMax = 65535;
};
JoystickSetup& Joystick();
// The stick moves, or buttons go down or up (DOZ_BUTTON1, DOZ_BUTTON2). A capture sees the
// stick as it is at its next poll, which falls due every capture period on the driven clock
// (Advance), and posts what changed since the last poll to the capturing window: a move,
// buttons with their change bits (platform/joystick_events.h). Changes undone between two polls
// are never seen.
void MoveStick(UINT x, UINT y);
void PressButtons(UINT buttons);
void ReleaseButtons(UINT buttons);
// Unplugs joystick 1 (reads answer unplugged; a capture reports the loss at its next poll) or
// plugs it back in, with the stick and buttons as they are then.
void SetStickPlugged(bool plugged);
JOYINFO StickState();
HWND CaptureWindow();

// ---- Looking at windows.
HWND FindDialog(const char* templateName);  // the newest live dialog from that template
bool IsAlive(HWND window);
// Every window that exists (dialogs, their controls, other windows), in the order they were made.
std::vector<HWND> LiveWindows();
std::string ClassOf(HWND window);
std::string TextOf(HWND window);
bool EnabledOf(HWND window);
UINT CheckOf(HWND window);  // check box or lamp state
std::vector<std::string> ListItemsOf(HWND window);
int ListSelectionOf(HWND window);
std::vector<HWND> ChildrenOf(HWND window);
int IdOf(HWND window);
DWORD StyleOf(HWND window);  // the style it was made with (a template's, for dialog controls)
RECT RectOf(HWND window);    // relative to the parent's client area; the screen for top windows
bool PaintRequested(HWND window);
// How often InvalidateRect was called on the window, and whether a pending repaint asks to erase
// the background first.
int RepaintRequests(HWND window);
bool EraseRequested(HWND window);
// What a paint drew, in order, in the window's client coordinates.
struct Drawn {
    enum class Kind { Fill, Bitmap };
    Kind kind;
    RECT rect;     // the filled rectangle, or where the copied picture lands
    RECT visible;  // the part of `rect` inside the clip and the client area (may be empty)
    std::optional<RECT> clip;  // the clip region selected into the context then, if any
    HGDIOBJ object;            // the fill's brush, or the bitmap copied
    WORD resourceId;           // the copied bitmap's resource (0 for fills)
};
// The drawing of the window's last finished paint (BeginPaint to EndPaint); empty before one.
std::vector<Drawn> LastPaint(HWND window);
// Drawing objects alive: bitmaps, regions and memory contexts (to see that paints give theirs
// back).
std::size_t DrawingObjects();
// Check mark of a menu item of the window's menu; -1 when there is no such item.
int MenuCheckOf(HWND window, UINT id);
// Marks a window minimised or restored (for IsIconic).
void SetIconic(HWND window, bool iconic);
bool IconicOf(HWND window);
// Sets or clears the check mark of an item of the window's menu, as the operator's earlier
// choices would have left it. False when the window's menu has no such item.
bool SetMenuCheck(HWND window, UINT id, bool checked);
// While broken, DialogBoxParamA cannot create a dialog from the template and answers -1.
void SetTemplateBroken(const std::string& templateName, bool broken);

// ---- Files and the shell.
// The program file's path, as GetModuleFileNameA reports it (default "/opt/doz/doz").
void SetModulePath(const std::string& path);
std::string ModulePath();
// Profile files live in memory: set a file's text, read it back (nothing when it does not exist).
void SetFileText(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);
std::string FileText(const std::string& path);
// Writes to a read-only file fail and leave it as it was.
void SetReadOnly(const std::string& path, bool readOnly);
// No file can be made or replaced in the folder (one without a trailing '/'), or again can.
void SetFolderReadOnly(const std::string& folder, bool readOnly);
// The user's configuration folder for the program (default "/home/operator/.config/doz"); ""
// for a user who has none.
void SetUserProfileFolder(const std::string& folder);
std::string UserProfileFolder();
// Another process holds the file's lock (dozLockProfile answers FALSE), or no longer does.
void SetProfileLockedElsewhere(const std::string& path, bool locked);
// What ShellExecuteA answers (default 42, success).
void SetShellResult(INT_PTR result);
// What WinHelpA answers (default TRUE, the request taken).
void SetHelpResult(BOOL result);

// ---- The cursor.
// The cursor shown, by name: "IDC_ARROW" (as at the start), "IDC_WAIT", "NULL" for none.
std::string ShownCursor();

}  // namespace headless
