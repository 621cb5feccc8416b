// Headless painting: requests are remembered and WM_PAINT delivered when the test says; the
// drawing itself goes nowhere. Implements paint.h.
#include "platform/paint.h"
#include "platform/headless/state.h"
#include "platform/messages.h"

using namespace headless::detail;

namespace {
std::uintptr_t gNextObject = 0x1000;
HGDIOBJ NewObject() {
    return reinterpret_cast<HGDIOBJ>(gNextObject += 16);
}
std::string R(const RECT* r) {
    if (!r) return "NULL";
    return "{" + std::to_string(r->left) + ", " + std::to_string(r->top) + ", " +
           std::to_string(r->right) + ", " + std::to_string(r->bottom) + "}";
}
}  // namespace

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    Window* w = Find(window);
    if (w) w->paintPending = false;
    HDC dc = w ? reinterpret_cast<HDC>(w->handle) : nullptr;
    if (paint) {
        paint->hdc = dc;
        paint->fErase = FALSE;
        paint->rcPaint =
            w ? RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top} : RECT{};
    }
    Line("BeginPaint(" + Arg(window) + ")");
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT*) {
    Line("EndPaint(" + Arg(window) + ")");
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    Window* w = Find(window);
    if (w) w->paintPending = true;
    Line("InvalidateRect(" + Arg(window) + ", " + R(rect) + ", " + std::to_string(erase) +
         ") = " + (w ? "1" : "0"));
    return w ? TRUE : FALSE;
}

HGDIOBJ GetStockObject(int which) {
    return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(0x100 + which * 16));
}
HBRUSH CreateSolidBrush(COLORREF) {
    return NewObject();
}
BOOL DeleteObject(HGDIOBJ object) {
    return object ? TRUE : FALSE;
}
HGDIOBJ SelectObject(HDC dc, HGDIOBJ) {
    return dc ? NewObject() : nullptr;
}
int FillRect(HDC dc, const RECT* rect, HBRUSH) {
    Line("FillRect(" + R(rect) + ")");
    return dc ? 1 : 0;
}
BOOL Ellipse(HDC dc, int, int, int, int) {
    return dc ? TRUE : FALSE;
}
COLORREF SetTextColor(HDC, COLORREF) {
    return 0;
}
int SetBkMode(HDC, int) {
    return 1;
}
int DrawTextA(HDC dc, const char* text, int, RECT*, UINT) {
    Line("DrawTextA(" + Arg(text) + ")");
    return dc ? 1 : 0;
}

namespace headless {

void PaintPending() {
    std::vector<Window*> pending;
    for (auto& w : S().windows) {
        if (w->alive && w->paintPending) pending.push_back(w.get());
    }
    for (Window* w : pending) {
        if (w->alive && w->paintPending) Deliver(H(w), WM_PAINT, 0, 0);
    }
}

}  // namespace headless
