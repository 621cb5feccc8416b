// Message identifiers and the notification and command codes that travel with them.
#pragma once

#include "platform/types.h"

inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// Joystick 1 capture messages: wParam holds the button state (and, for button events, the
// change bits); for a move, lParam holds X in its low 16 bits and Y in the next 16.
inline constexpr UINT MM_DOZ1MOVE = 0x3A0;
inline constexpr UINT MM_DOZ1BUTTONDOWN = 0x3B5;
inline constexpr UINT MM_DOZ1BUTTONUP = 0x3B7;
// Joystick 1 went away during capture (wParam and lParam 0). The desktop's service has no such
// message: a lost joystick simply falls silent there, leaving jogging axes running. Ours says so,
// so the window can bring them to rest, whatever the calibration. The number is a private one
// (WM_APP and up), clear of the desktop's and the motion library's messages.
inline constexpr UINT MM_DOZ1LOST = WM_APP + 0x10;

// Buttons.
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;
inline constexpr WORD BN_CLICKED = 0;

// Drop-down lists.
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr LRESULT CB_ERR = -1;

// Edit field notifications (they arrive with a nonzero code in the high half of wParam).
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_UPDATE = 0x0400;

// Identifiers the dialog manager uses for Enter and Esc.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
