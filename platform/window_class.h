// Window classes with a procedure of their own, and per-window storage.
#pragma once

#include "platform/types.h"

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;  // bytes of per-window storage, read and written in 4-byte LONGs
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
};

inline constexpr int GCL_HBRBACKGROUND = -10;

// Registers a class by name for later windows, templates' controls included. Returns 0 when the
// name is already registered, the record is unusable or no atoms are left.
ATOM RegisterClassA(const WNDCLASSA* windowClass);

// Fills `windowClass` with the record of the class registered under that name (or atom). FALSE,
// leaving it alone, when no such class is registered.
BOOL GetClassInfoA(HINSTANCE instance, const char* className, WNDCLASSA* windowClass);

// A value of the window's class record: GCL_HBRBACKGROUND, the background brush. Pointer-sized
// here, as the long parameter, so that a handle fits. 0 for an unknown window or index.
UINT_PTR GetClassLongA(HWND window, int index);

// The default handling: WM_SETTEXT / WM_GETTEXT keep the window's text; everything else is 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Per-window storage: `offset` is a byte offset, a multiple of 4, below the class's cbWndExtra.
LONG SetWindowLongA(HWND window, int offset, LONG value);
LONG GetWindowLongA(HWND window, int offset);

// Creates a window of a registered class (or a standard control class) as a child of `parent`.
// WM_CREATE reaches the class procedure, with `param` as its long parameter, before this
// returns. Returns 0 on failure.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* text, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU idOrMenu, HINSTANCE instance,
                     void* param);

// Instance of the running program.
HINSTANCE GetModuleHandleA(const char* moduleName);
