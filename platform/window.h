// Windows, dialogs and their controls.
#pragma once

#include "platform/types.h"

// Window styles used by templates and windows the program creates.
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD DS_SETFONT = 0x00000040;
inline constexpr DWORD DS_MODALFRAME = 0x00000080;

inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_TYPEMASK = 0xF;
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD ES_AUTOHSCROLL = 0x80;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x3;

inline constexpr int SW_SHOWNORMAL = 1;

// SetWindowPos
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOZORDER = 0x0004;

// Runs a modal dialog built from the named template. WM_INITDIALOG reaches `proc` with `init` as
// its long parameter before the dialog is shown; the call returns the value given to EndDialog,
// or 0 when the dialog was destroyed instead. A template that does not exist returns -1 at once.
// While it runs, the events of every window (timers, joystick, posted messages) are dispatched.
INT_PTR DialogBoxParamA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                        LPARAM init);

// Ends a modal dialog: its loop returns `result` once the current handler has returned.
BOOL EndDialog(HWND dialog, INT_PTR result);

// Destroys a window and its children; a modal dialog's loop then ends with result 0.
BOOL DestroyWindow(HWND window);
// TRUE while the handle names a window that has not been destroyed (an ended dialog still exists
// until its loop returns).
BOOL IsWindow(HWND window);

// Queues a message; it is dispatched later by the loop that runs, never inside this call.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Delivers a message at once to the window's procedure and returns its answer.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(window, message, wParam, lParam);
}
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);

// Writes `value` as decimal text; as a signed number when `isSigned` is nonzero.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);

// Reads the control's text as a decimal number: leading blanks are skipped, then an optional
// minus sign (signed reads only) and digits up to the end of the text, trailing blanks allowed.
// A text that does not translate, or a value outside the 32-bit range of the read, gives 0 and
// *translated FALSE (when `translated` is given).
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);

BOOL SetDlgItemTextA(HWND dialog, int id, const char* text);
// Copies at most size - 1 characters and a terminator; returns the count copied.
UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size);
BOOL SetWindowTextA(HWND window, const char* text);
int GetWindowTextA(HWND window, char* buffer, int size);

BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

// Window rectangle in screen coordinates, frame included; client rectangle with origin 0, 0.
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL IsIconic(HWND window);
