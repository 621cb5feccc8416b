// Painting inside WM_PAINT of a window of a registered class.
#pragma once

#include "platform/types.h"

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

inline constexpr int BLACK_BRUSH = 4;
inline constexpr int TRANSPARENT = 1;
inline constexpr UINT DT_LEFT = 0x0;
inline constexpr UINT DT_CENTER = 0x1;
inline constexpr UINT DT_RIGHT = 0x2;
inline constexpr UINT DT_VCENTER = 0x4;
inline constexpr UINT DT_SINGLELINE = 0x20;
inline constexpr DWORD SRCCOPY = 0x00CC0020;

// What GetObjectA tells of a bitmap.
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// Asks for a WM_PAINT later; requests made before it is delivered are served by one paint.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);

HGDIOBJ GetStockObject(int which);
HBRUSH CreateSolidBrush(COLORREF color);
BOOL DeleteObject(HGDIOBJ object);
// A brush becomes the context's brush, a bitmap the memory context's picture (both answer the
// object they replace); a region becomes the context's clip, answered as a region kind
// (1 empty, 2 a rectangle; 0 failure). The context keeps a copy: the region may be deleted.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

// The bitmap resource `name` (an identifier from MAKEINTRESOURCEA); 0 when there is none. It
// stays loaded until DeleteObject or the end of the program.
HBITMAP LoadBitmapA(HINSTANCE instance, const char* name);
// Fills `out` (at least sizeof(BITMAP) bytes) with a bitmap's size; answers the bytes written,
// 0 for anything but a bitmap.
int GetObjectA(HGDIOBJ object, int size, void* out);
// A rectangle for clipping, in the coordinates of the context it is selected into.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
// A memory context for pictures, holding a 1 × 1 placeholder until a bitmap is selected into it;
// 0 when none can be made.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Copies width × height pixels from `source` (a memory context's picture) at (sx, sy) to `dest`
// at (x, y), inside the destination's clip. Only SRCCOPY is known.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);

int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Fills with the selected brush, outlined in black.
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
COLORREF SetTextColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
int DrawTextA(HDC dc, const char* text, int count, RECT* rect, UINT format);
