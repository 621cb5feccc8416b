// Headless windows: dialogs from templates, standard controls, registered classes, messages.
// Implements window.h and window_class.h.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/headless/state.h"
#include "platform/int_field.h"
#include "platform/messages.h"
#include "platform/templates.h"
#include "platform/window.h"

using namespace headless::detail;

namespace {

// Dialog units of an 8-point template font: 6 x 13 pixel base units.
LONG DuX(int units) {
    // Integer division truncates: 10 units give 60 / 4 = 15 pixels, and 7 units give 42 / 4 = 10.
    return units * 6 / 4;
}
LONG DuY(int units) {
    // For example, 8 units give 13 pixels and 14 units give 182 / 8 = 22.
    return units * 13 / 8;
}

std::string Upper(std::string s) {
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Takes the upper-cased name, so the standard classes match in any case.
bool IsStandardClass(const std::string& upper) {
    return upper == "BUTTON" || upper == "STATIC" || upper == "EDIT" || upper == "COMBOBOX";
}

const RegisteredClass* ClassRecord(const std::string& name) {
    // The registry is keyed by upper-case name, so lookups ignore case.
    auto it = S().classes.find(Upper(name));
    return it == S().classes.end() ? nullptr : &it->second;
}

std::string Str(long long v) {
    return std::to_string(v);
}

bool IsTwoStateCheckBox(const Window* w) {
    const DWORD type = w->style & BS_TYPEMASK;
    // Standard controls store their class name upper-cased, so the exact comparison with "BUTTON"
    // holds whatever case the template used.
    return w->className == "BUTTON" && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX);
}

// The built-in behaviour of the standard controls.
LRESULT StandardControl(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
    // Shared by standard controls and DefWindowProcA; any message not listed returns 0 and changes
    // nothing.
    switch (message) {
        case WM_SETTEXT:
            w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            return TRUE;
        case WM_GETTEXT: {
            // wParam is the buffer size including the terminator. With text "Hello" and wParam 4,
            // it copies "Hel" and returns 3; a zero size or null buffer writes nothing.
            if (wParam == 0 || lParam == 0) return 0;
            char* buffer = reinterpret_cast<char*>(lParam);
            const std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
            std::memcpy(buffer, w->text.data(), n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case BM_SETCHECK:
            // A two-state check box holds checked or not: any state but 0 shows checked, as on
            // the real backend.
            w->check = IsTwoStateCheckBox(w) && wParam != BST_UNCHECKED ? BST_CHECKED : wParam;
            // Other button types keep wParam exactly as given.
            return 0;
        case BM_GETCHECK:
            return w->check;
        case CB_ADDSTRING:
            w->items.emplace_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
            // Items are appended without sorting, so the returned index is the new last position.
            return static_cast<LRESULT>(w->items.size() - 1);
        case CB_SETCURSEL: {
            // wParam is read as signed 32-bit so that -1 lands in the clearing branch. A valid
            // index copies the item into text, which is what GetDlgItemTextA then reads.
            const auto index = static_cast<std::int32_t>(wParam);
            if (index < 0 || static_cast<std::size_t>(index) >= w->items.size()) {
                w->selection = -1;
                w->text.clear();
                return CB_ERR;
            }
            w->selection = index;
            w->text = w->items[static_cast<std::size_t>(index)];
            return index;
        }
        case CB_GETCURSEL:
            return w->selection;
        case CB_GETCOUNT:
            return static_cast<LRESULT>(w->items.size());
        default:
            return 0;
    }
}

Window* CreateControl(Window* parent, const std::string& className, DWORD style, int id,
                      const char* text, RECT rect, void* createParam) {
    // Standard names take precedence over the registry; an unknown class yields null and creates
    // nothing.
    const std::string upper = Upper(className);
    const RegisteredClass* rc = IsStandardClass(upper) ? nullptr : ClassRecord(className);
    if (!IsStandardClass(upper) && rc == nullptr) return nullptr;
    Window* w = NewWindow(rc ? rc->name : upper, parent);
    w->style = style;
    w->id = id;
    w->text = text ? text : "";
    w->rect = rect;
    // Names read "<parent>:<id>", or "top:<id>" without a parent.
    w->name = (parent ? parent->name : std::string("top")) + ":" + std::to_string(id);
    if (rc) {
        w->classProc = rc->record.lpfnWndProc;
        // Extra bytes are rounded up to whole LONG words: cbWndExtra 6 gives (6 + 3) / 4 = 2
        // words, and a negative count gives none.
        w->extra.assign(static_cast<std::size_t>(std::max(0, rc->record.cbWndExtra) + 3) / 4, 0);
        // WM_CREATE carries the creation value itself.
        if (w->classProc &&
            w->classProc(H(w), WM_CREATE, 0, reinterpret_cast<LPARAM>(createParam)) == -1) {
            // WM_CREATE is called directly rather than through Dispatch, so its platform calls are
            // traced. A -1 answer leaves the window dead in its slot and returns null.
            DestroyTree(w);
            return nullptr;
        }
    }
    return w;
}

Window* CreateDialogFromTemplate(const DialogTemplate& t, Window* owner, DLGPROC proc) {
    // Dialogs are top-level whatever the owner: the owner is not used.
    Window* dialog = NewWindow("#32770", nullptr);
    dialog->isDialog = true;
    dialog->templateName = t.name;
    dialog->name = t.name;
    dialog->style = t.style;
    dialog->text = t.caption ? t.caption : "";
    dialog->dialogProc = proc;
    // Template units become pixels, plus fixed margins of 6 across and 25 down, and 19 more down
    // with a menu. For example, a template at 0,0 sized 100 by 50 with no menu gives {0, 0, 156,
    // 106}.
    dialog->rect = {DuX(t.x), DuY(t.y), DuX(t.x) + DuX(t.width) + 6,
                    DuY(t.y) + DuY(t.height) + 25 + (t.menu ? 19 : 0)};
    (void)owner;
    // An unknown menu template leaves hasMenu false, so MenuHandle gives null; only level-1 items
    // with text are kept.
    if (t.menu) {
        if (const MenuTemplate* m = FindMenuTemplate(t.menu)) {
            dialog->hasMenu = true;
            for (const MenuItemTemplate& item : m->items) {
                if (item.level == 1 && item.text)
                    dialog->menu.push_back({item.id, item.text, false});
            }
        }
    }
    for (const DialogItemTemplate& item : t.items) {
        const RECT r{DuX(item.x), DuY(item.y), DuX(item.x) + DuX(item.width),
                     DuY(item.y) + DuY(item.height)};
        // Control rectangles are relative to the dialog. Any control that fails to create kills
        // the whole dialog, which DialogBoxParamA reports as -1.
        if (!CreateControl(dialog, item.className, item.style, item.id, item.text, r, nullptr)) {
            DestroyTree(dialog);
            return nullptr;
        }
    }
    return dialog;
}

std::string DialogArgs(HINSTANCE, const char* name, HWND owner, LPARAM init) {
    return Arg(name) + ", " + Arg(owner) + ", " + Str(init);
}

}  // namespace

namespace headless::detail {

// Dialogs never fall through to StandardControl, so WM_SETTEXT to a dialog only reaches its
// procedure; SetWindowTextA sets a dialog's text itself. A null or dead window gets 0.
LRESULT Dispatch(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!w || !w->alive) return 0;
    if (w->isDialog) {
        return w->dialogProc ? w->dialogProc(H(w), message, wParam, lParam) : 0;
    }
    if (w->classProc) {
        // A library's control: its inner platform calls are its own business.
        QuietScope quiet;
        return w->classProc(H(w), message, wParam, lParam);
    }
    return StandardControl(w, message, wParam, lParam);
}

}  // namespace headless::detail

namespace headless {

bool IconicOf(HWND window) {
    const Window* w = Find(window);
    return w && w->iconic;
}

void SetTemplateBroken(const std::string& templateName, bool broken) {
    if (broken) {
        S().brokenTemplates.insert(templateName);
    } else {
        S().brokenTemplates.erase(templateName);
    }
}

}  // namespace headless

INT_PTR DialogBoxParamA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                        LPARAM init) {
    const DialogTemplate* t = FindDialogTemplate(templateName);
    // The null test keeps a null name from being turned into a std::string for the set lookup.
    const bool broken = templateName && S().brokenTemplates.contains(templateName);
    Window* dialog = t && !broken ? CreateDialogFromTemplate(*t, Find(owner), proc) : nullptr;
    if (!dialog) {
        Line("DialogBoxParamA(" + DialogArgs(instance, templateName, owner, init) + ") = -1");
        return -1;
    }
    Line("DialogBoxParamA(" + DialogArgs(instance, templateName, owner, init) + ") opens " +
         dialog->name);
    // Sent, not posted; traced as an event so its result shows.
    Line("event " + dialog->name + " " + MessageName(WM_INITDIALOG) + "(" +
         Params(WM_INITDIALOG, 0, init) + ")");
    // The value the dialog procedure returns, shown in the trace only.
    const LRESULT focus = Dispatch(dialog, WM_INITDIALOG, 0, init);
    Line("end " + MessageName(WM_INITDIALOG) + " = " + Str(focus));
    // Each step re-checks, since WM_INITDIALOG or a drained post may end or destroy the dialog.
    // The driver runs the dialog only if it is still open after both.
    if (dialog->alive && !dialog->ended) {
        headless::DispatchPosted();
        if (dialog->alive && !dialog->ended && S().driver)
            S().driver->RunDialog(H(dialog), t->name);
    }
    // A dialog destroyed or left open without EndDialog returns 0.
    const INT_PTR result = dialog->ended ? dialog->result : 0;
    if (dialog->alive && !dialog->ended) {
        Line("(" + dialog->name + " left open at the end of the run)");
    }
    // Modal: the dialog and its controls are always destroyed before returning, so the handle is
    // dead afterwards.
    DestroyTree(dialog);
    Line("DialogBoxParamA(" + Arg(templateName) + ") returns " + Str(result));
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    // Only marks the dialog ended; DialogBoxParamA destroys it when it regains control. A
    // non-dialog window gets FALSE.
    Window* w = Find(dialog);
    const BOOL ok = w && w->isDialog ? TRUE : FALSE;
    if (ok) {
        w->ended = true;
        w->result = result;
    }
    Line("EndDialog(" + Arg(dialog) + ", " + Str(result) + ") = " + Str(ok));
    return ok;
}

BOOL DestroyWindow(HWND window) {
    Window* w = Find(window);
    // The line is written before destroying, so the name prints without "(destroyed)".
    Line("DestroyWindow(" + Arg(window) + ") = " + Str(w ? 1 : 0));
    if (!w) return FALSE;
    DestroyTree(w);
    return TRUE;
}

BOOL IsWindow(HWND window) {
    const BOOL exists = Find(window) ? TRUE : FALSE;
    Line("IsWindow(" + Arg(window) + ") = " + Str(exists));
    return exists;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(window);
    Line("PostMessageA(" + Arg(window) + ", " + MessageName(message) + ", " +
         Params(message, wParam, lParam) + ") = " + Str(w ? 1 : 0));
    if (!w) return FALSE;
    // The queue holds a raw Window pointer. DestroyTree removes a destroyed window's entries, and
    // DispatchPosted also skips dead windows.
    S().posted.push_back({w, message, wParam, lParam});
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(window);
    const bool text = message == WM_SETTEXT;
    // Arguments are formatted before dispatch, so the window's name shows as it was; the result
    // line follows any lines the handler writes.
    const std::string args = Arg(window) + ", " + MessageName(message) + ", " + Str(wParam) + ", " +
                             (text ? Arg(reinterpret_cast<const char*>(lParam)) : Str(lParam));
    const LRESULT result = Dispatch(w, message, wParam, lParam);
    Line("SendMessageA(" + args + ") = " + Str(result));
    return result;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* c = Child(Find(dialog), id);
    // CB_ADDSTRING also carries text in lParam, and wParam prints signed so -1 shows as -1. A
    // missing dialog or control reaches Dispatch as null and gives 0.
    const bool text = message == WM_SETTEXT || message == CB_ADDSTRING;
    const std::string args = Arg(dialog) + ", " + Str(id) + ", " + MessageName(message) + ", " +
                             Str(static_cast<std::int32_t>(wParam)) + ", " +
                             (text ? Arg(reinterpret_cast<const char*>(lParam)) : Str(lParam));
    const LRESULT result = Dispatch(c, message, wParam, lParam);
    Line("SendDlgItemMessageA(" + args + ") = " + Str(result));
    return result;
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* c = Child(Find(dialog), id);
    Line("GetDlgItem(" + Arg(dialog) + ", " + Str(id) + ") = " + Arg(H(c)));
    return H(c);
}

int GetDlgCtrlID(HWND control) {
    Window* w = Find(control);
    const int id = w ? w->id : 0;
    Line("GetDlgCtrlID(" + Arg(control) + ") = " + Str(id));
    return id;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    Window* c = Child(Find(dialog), id);
    const std::string text = int_field::Format(value, isSigned != FALSE);
    // Goes through Dispatch, so a registered-class control sees the WM_SETTEXT.
    if (c) Dispatch(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    Line("SetDlgItemInt(" + Arg(dialog) + ", " + Str(id) + ", " + text + ", " +
         (isSigned ? "signed" : "unsigned") + ") = " + Str(c ? 1 : 0));
    return c ? TRUE : FALSE;
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    Window* c = Child(Find(dialog), id);
    // Reads the stored text directly rather than sending WM_GETTEXT; an empty or unparsable field
    // gives 0 and sets translated to FALSE.
    const std::optional<UINT> read =
        c ? int_field::Parse(c->text, isSigned != FALSE) : std::nullopt;
    const bool ok = read.has_value();
    const UINT value = read.value_or(0);
    if (translated) *translated = ok ? TRUE : FALSE;
    Line("GetDlgItemInt(" + Arg(dialog) + ", " + Str(id) + ", " +
         (isSigned ? "signed" : "unsigned") + ") = " +
         (isSigned ? std::to_string(static_cast<std::int32_t>(value)) : std::to_string(value)) +
         (ok ? "" : " (not a number)"));
    return value;
}

BOOL SetDlgItemTextA(HWND dialog, int id, const char* text) {
    Window* c = Child(Find(dialog), id);
    if (c) Dispatch(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    Line("SetDlgItemTextA(" + Arg(dialog) + ", " + Str(id) + ", " + Arg(text) +
         ") = " + Str(c ? 1 : 0));
    return c ? TRUE : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size) {
    Window* c = Child(Find(dialog), id);
    UINT n = 0;
    if (buffer && size > 0) {
        // The buffer is emptied first, so a missing control still leaves an empty string.
        buffer[0] = '\0';
        if (c)
            n = static_cast<UINT>(Dispatch(c, WM_GETTEXT, static_cast<WPARAM>(size),
                                           reinterpret_cast<LPARAM>(buffer)));
    }
    Line("GetDlgItemTextA(" + Arg(dialog) + ", " + Str(id) + ", " + Str(size) + ") = " + Str(n) +
         " " + Arg(buffer && size > 0 ? buffer : ""));
    return n;
}

BOOL SetWindowTextA(HWND window, const char* text) {
    Window* w = Find(window);
    if (w) {
        // Dialogs are set here because Dispatch would hand WM_SETTEXT to the dialog procedure
        // only.
        if (w->isDialog) {
            w->text = text ? text : "";
        } else {
            Dispatch(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
        }
    }
    Line("SetWindowTextA(" + Arg(window) + ", " + Arg(text) + ") = " + Str(w ? 1 : 0));
    return w ? TRUE : FALSE;
}

int GetWindowTextA(HWND window, char* buffer, int size) {
    Window* w = Find(window);
    int n = 0;
    if (buffer && size > 0) {
        // Reads the stored text for any kind of window; size 1 yields an empty string and 0.
        const std::string& text = w ? w->text : std::string();
        n = static_cast<int>(
            std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1)));
        std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
        buffer[n] = '\0';
    }
    Line("GetWindowTextA(" + Arg(window) + ", " + Str(size) + ") = " + Str(n));
    return n;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    Window* w = Find(window);
    // Returns whether the window was disabled before the call; a missing window gives FALSE.
    const BOOL wasDisabled = w && !w->enabled ? TRUE : FALSE;
    if (w) w->enabled = enable != 0;
    Line("EnableWindow(" + Arg(window) + ", " + Str(enable) + ") = " + Str(wasDisabled));
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
    Window* w = Find(window);
    const BOOL enabled = w && w->enabled ? TRUE : FALSE;
    Line("IsWindowEnabled(" + Arg(window) + ") = " + Str(enabled));
    return enabled;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    Window* c = Child(Find(dialog), id);
    if (c) Dispatch(c, BM_SETCHECK, check, 0);
    Line("CheckDlgButton(" + Arg(dialog) + ", " + Str(id) + ", " + Str(check) +
         ") = " + Str(c ? 1 : 0));
    return c ? TRUE : FALSE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    Window* c = Child(Find(dialog), id);
    // Asks through Dispatch, so a registered class answers for itself.
    const UINT check = c ? static_cast<UINT>(Dispatch(c, BM_GETCHECK, 0, 0)) : 0;
    Line("IsDlgButtonChecked(" + Arg(dialog) + ", " + Str(id) + ") = " + Str(check));
    return check;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    Window* w = Find(window);
    if (w && rect) {
        RECT r = w->rect;
        // Stored rectangles are relative to the parent, so each ancestor's left and top are added.
        // For example, a control at 10,20 in a dialog at 15,13 reports 25,33.
        for (Window* p = w->parent; p; p = p->parent) {
            r.left += p->rect.left;
            r.right += p->rect.left;
            r.top += p->rect.top;
            r.bottom += p->rect.top;
        }
        *rect = r;
    }
    Line("GetWindowRect(" + Arg(window) + ") = " + Str(w ? 1 : 0) +
         (w && rect ? " {" + Str(rect->left) + ", " + Str(rect->top) + ", " + Str(rect->right) +
                          ", " + Str(rect->bottom) + "}"
                    : ""));
    return w ? TRUE : FALSE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    Window* w = Find(window);
    // Just the stored size; the margins added for a dialog stay inside it.
    if (w && rect) *rect = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    Line("GetClientRect(" + Arg(window) + ") = " + Str(w ? 1 : 0) +
         (w && rect ? " {0, 0, " + Str(rect->right) + ", " + Str(rect->bottom) + "}" : ""));
    return w ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Find(window);
    if (w) {
        const LONG width = w->rect.right - w->rect.left;
        const LONG height = w->rect.bottom - w->rect.top;
        // Of the flags, only SWP_NOSIZE is read; x and y always become the new origin, and
        // insertAfter is only traced.
        w->rect = {x, y, x + ((flags & SWP_NOSIZE) ? width : cx),
                   y + ((flags & SWP_NOSIZE) ? height : cy)};
    }
    Line("SetWindowPos(" + Arg(window) + ", " +
         (insertAfter == HWND_NOTOPMOST ? std::string("HWND_NOTOPMOST") : Arg(insertAfter)) + ", " +
         Str(x) + ", " + Str(y) + ", " + Str(cx) + ", " + Str(cy) + ", " + Hex(flags) +
         ") = " + Str(w ? 1 : 0));
    return w ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
    Window* w = Find(window);
    const BOOL iconic = w && w->iconic ? TRUE : FALSE;
    Line("IsIconic(" + Arg(window) + ") = " + Str(iconic));
    return iconic;
}

// ---- Registered classes.

ATOM RegisterClassA(const WNDCLASSA* record) {
    ATOM atom = 0;
    if (record && record->lpszClassName && record->lpfnWndProc) {
        const std::string upper = Upper(record->lpszClassName);
        // Standard names and names already registered, in any case, are refused with atom 0.
        if (!IsStandardClass(upper) && !S().classes.contains(upper)) {
            S().classes[upper] = RegisteredClass{*record, record->lpszClassName};
            // The atom is counted after insertion, so the first class gets 0xC001.
            atom = static_cast<ATOM>(0xC000 + S().classes.size());
        }
    }
    Line("RegisterClassA(" + Arg(record ? record->lpszClassName : nullptr) + ") = " + Str(atom));
    return atom;
}

BOOL GetClassInfoA(HINSTANCE, const char* className, WNDCLASSA* record) {
    // Classes are looked up by name only here; an atom (below 0x10000) finds nothing.
    const bool byName = reinterpret_cast<std::uintptr_t>(className) >= 0x10000;
    const auto it = byName ? S().classes.find(Upper(className)) : S().classes.end();
    const BOOL found = it != S().classes.end() && record ? TRUE : FALSE;
    if (found) {
        *record = it->second.record;
        // The copied record's name pointer is replaced with the stored copy, which lives until
        // Reset clears the classes.
        record->lpszClassName = it->second.name.c_str();
    }
    Line("GetClassInfoA(" + Arg(byName ? className : nullptr) + ") = " + Str(found));
    return found;
}

UINT_PTR GetClassLongA(HWND window, int index) {
    Window* w = Find(window);
    const RegisteredClass* rc = w ? ClassRecord(w->className) : nullptr;
    UINT_PTR value = 0;
    // Only the background brush is answered; any other index gives 0.
    if (rc && index == GCL_HBRBACKGROUND) {
        value = reinterpret_cast<UINT_PTR>(rc->record.hbrBackground);
    }
    Line("GetClassLongA(" + Arg(window) + ", " + Str(index) + ") = " + Hex(value));
    return value;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(window);
    if (!w) return 0;
    // Only the text messages do anything, working on the stored text, untraced.
    switch (message) {
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            return StandardControl(w, message, wParam, lParam);
        default:
            return 0;
    }
}

LONG SetWindowLongA(HWND window, int offset, LONG value) {
    Window* w = Find(window);
    LONG previous = 0;
    // Offsets are bytes into the extra words and must be non-negative multiples of 4. With two
    // words, 0 and 4 are accepted, while 2, 8 or a negative offset change nothing and return 0.
    if (w && offset >= 0 && offset % 4 == 0 &&
        static_cast<std::size_t>(offset / 4) < w->extra.size()) {
        previous = w->extra[static_cast<std::size_t>(offset / 4)];
        w->extra[static_cast<std::size_t>(offset / 4)] = value;
    }
    Line("SetWindowLongA(" + Arg(window) + ", " + Str(offset) + ", " + Str(value) +
         ") = " + Str(previous));
    return previous;
}

LONG GetWindowLongA(HWND window, int offset) {
    Window* w = Find(window);
    LONG value = 0;
    if (w && offset >= 0 && offset % 4 == 0 &&
        static_cast<std::size_t>(offset / 4) < w->extra.size()) {
        value = w->extra[static_cast<std::size_t>(offset / 4)];
    }
    Line("GetWindowLongA(" + Arg(window) + ", " + Str(offset) + ") = " + Str(value));
    return value;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* text, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU idOrMenu, HINSTANCE,
                     void* param) {
    Window* p = Find(parent);
    Window* w = nullptr;
    // A non-null parent must be live. idOrMenu is always taken as a control id, and exStyle is
    // only traced.
    if (className && (p || parent == nullptr)) {
        const int id = static_cast<int>(reinterpret_cast<std::intptr_t>(idOrMenu));
        w = CreateControl(p, className, style, id, text, RECT{x, y, x + width, y + height}, param);
    }
    Line("CreateWindowExA(" + Hex(exStyle) + ", " + Arg(className) + ", " + Arg(text) + ", " +
         Hex(style) + ", " + Str(x) + ", " + Str(y) + ", " + Str(width) + ", " + Str(height) +
         ", " + Arg(parent) + ", " + Str(reinterpret_cast<std::intptr_t>(idOrMenu)) +
         ") = " + Arg(H(w)));
    return H(w);
}

HINSTANCE GetModuleHandleA(const char*) {
    // One module: the program itself.
    return reinterpret_cast<HINSTANCE>(std::uintptr_t{0x400000});
}

// ---- Events, as the message loop delivers them.

namespace headless {

LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(window);
    // An event reaches the program, whose calls are traced even inside a library's modal loop,
    // and so is the event itself.
    const int quiet = std::exchange(S().quiet, 0);
    Line("event " + WindowName(window) + " " + MessageName(message) + "(" +
         Params(message, wParam, lParam) + ")");
    if (!w) {
        // An unknown window gets 0, and the post queue is not drained on this path.
        Line("  (no such window)");
        S().quiet = quiet;
        return 0;
    }
    const LRESULT result = Dispatch(w, message, wParam, lParam);
    Line("end " + MessageName(message) + " = " + std::to_string(result));
    DispatchPosted();
    S().quiet = quiet;
    return result;
}

// Messages posted while handling are appended and handled in the same loop, first in, first out.
void DispatchPosted() {
    auto& posted = S().posted;
    while (!posted.empty()) {
        const Posted p = posted.front();
        posted.pop_front();
        // The pointer is still valid because windows are freed only by Reset, which also empties
        // this queue.
        if (!p.window->alive) continue;
        const int quiet = std::exchange(S().quiet, 0);
        Line("event " + p.window->name + " " + MessageName(p.message) + "(" +
             Params(p.message, p.wParam, p.lParam) + ") posted");
        const LRESULT result = Dispatch(p.window, p.message, p.wParam, p.lParam);
        Line("end " + MessageName(p.message) + " = " + std::to_string(result));
        S().quiet = quiet;
    }
}

std::size_t PostedCount() {
    return S().posted.size();
}

void ClickControl(HWND dialog, int id) {
    Window* c = Child(Find(dialog), id);
    // lParam is the control's handle, null if no such control; the click is delivered regardless.
    Deliver(dialog, WM_COMMAND, MAKELONG(static_cast<WORD>(id), BN_CLICKED),
            reinterpret_cast<LPARAM>(H(c)));
}

void TypeText(HWND dialog, int id, const std::string& text) {
    Window* c = Child(Find(dialog), id);
    if (!c) return;
    // Text is set directly with no WM_SETTEXT, so a registered class's procedure is not told; only
    // EN_CHANGE reaches the dialog.
    c->text = text;
    Deliver(dialog, WM_COMMAND, MAKELONG(static_cast<WORD>(id), EN_CHANGE),
            reinterpret_cast<LPARAM>(H(c)));
}

void SelectListItem(HWND dialog, int id, int index) {
    Window* c = Child(Find(dialog), id);
    if (!c) return;
    // StandardControl is called directly, bypassing any registered class's procedure; notification
    // code 1 goes in the high word.
    StandardControl(c, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Deliver(dialog, WM_COMMAND, MAKELONG(static_cast<WORD>(id), 1), reinterpret_cast<LPARAM>(H(c)));
}

void ChooseMenuItem(HWND window, UINT id) {
    Deliver(window, WM_COMMAND, id, 0);
}

void PressEscape(HWND dialog) {
    Deliver(dialog, WM_COMMAND, static_cast<WPARAM>(IDCANCEL), 0);
}

void PressEnter(HWND dialog) {
    if (Window* d = Find(dialog)) {
        for (Window* c : d->children) {
            // The first live BUTTON child whose style type bits equal 1 is clicked under its own
            // id; without one, IDOK is delivered.
            if (c->alive && c->className == "BUTTON" && (c->style & 0xF) == 0x1) {
                return ClickControl(dialog, c->id);
            }
        }
    }
    Deliver(dialog, WM_COMMAND, static_cast<WPARAM>(IDOK), 0);
}

void CloseBox(HWND dialog) {
    // IDCANCEL follows only if the WM_CLOSE handler returns FALSE and the dialog is still alive.
    if (Deliver(dialog, WM_CLOSE, 0, 0) == FALSE && IsAlive(dialog)) {
        Deliver(dialog, WM_COMMAND, static_cast<WPARAM>(IDCANCEL), 0);
    }
}

}  // namespace headless
