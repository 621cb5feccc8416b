// Headless painting: requests are remembered and WM_PAINT delivered when the test says; the
// drawing itself goes nowhere. Implements paint.h.
#include "platform/paint.h"

#include <algorithm>
#include <cstring>

#include "platform/bitmaps.h"
#include "platform/headless/state.h"
#include "platform/messages.h"

using namespace headless::detail;
using headless::Drawn;

namespace {
// Brushes, regions, loaded bitmaps and memory contexts share this counter, so their keys never
// clash across the maps.
std::uintptr_t gNextObject = 0x1000;
HGDIOBJ NewObject() {
    return reinterpret_cast<HGDIOBJ>(gNextObject += 16);
}
std::uintptr_t Key(const void* handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}
// The window a paint context draws on: a window's context is its handle.
Window* PaintTarget(HDC dc) {
    // A destroyed window is no target, so drawing on its context records nothing.
    Window* w = Find(reinterpret_cast<HWND>(dc));
    return w && w->alive ? w : nullptr;
}
RECT ClientOf(const Window* w) {
    return RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
}
// When there is no overlap, right and bottom are pulled back to left and top. Example: {0,0,10,10}
// and {20,5,30,15} give {20,5,20,10}.
RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}
RECT Visible(const Window* w, const RECT& r) {
    const RECT inClient = Intersect(r, ClientOf(w));
    return w->clip ? Intersect(inClient, *w->clip) : inClient;
}
// A memory context starts with this 1 × 1 picture selected, as on the desktop.
std::uintptr_t Placeholder() {
    // The handle sits among the stock-object handles, outside NewObject's range. try_emplace keeps
    // one entry that every memory context shares.
    constexpr std::uintptr_t kPlaceholder = 0x100 + 21 * 16;
    S().bitmaps.try_emplace(kPlaceholder, Bitmap{0, 1, 1});
    return kPlaceholder;
}
std::string R(const RECT* r) {
    if (!r) return "NULL";
    return "{" + std::to_string(r->left) + ", " + std::to_string(r->top) + ", " +
           std::to_string(r->right) + ", " + std::to_string(r->bottom) + "}";
}
}  // namespace

// Starts a fresh paint with no clip. fErase is always FALSE and rcPaint is the whole client area,
// whatever InvalidateRect asked for.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    Window* w = Find(window);
    if (w) {
        w->paintPending = false;
        w->erasePending = false;
        w->drawing.clear();
        w->clip.reset();
    }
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
    if (Window* w = Find(window)) {
        w->lastPaint = std::move(w->drawing);
        // A moved-from vector is only valid, not known to be empty, so it is cleared explicitly.
        w->drawing.clear();
    }
    Line("EndPaint(" + Arg(window) + ")");
    return TRUE;
}

// The rectangle is only traced; every call marks the whole window for repaint. Erase requests add
// up until BeginPaint clears them.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    Window* w = Find(window);
    if (w) {
        w->paintPending = true;
        w->erasePending = w->erasePending || erase != FALSE;
        ++w->repaintRequests;
    }
    Line("InvalidateRect(" + Arg(window) + ", " + R(rect) + ", " + std::to_string(erase) +
         ") = " + (w ? "1" : "0"));
    return w ? TRUE : FALSE;
}

// Stock handles are computed from the index and never recorded, so DeleteObject finds nothing to
// remove for them.
HGDIOBJ GetStockObject(int which) {
    return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(0x100 + which * 16));
}
HBRUSH CreateSolidBrush(COLORREF) {
    return NewObject();
}
BOOL DeleteObject(HGDIOBJ object) {
    S().bitmaps.erase(Key(object));
    S().regions.erase(Key(object));
    DeleteFont(object);
    // The answer depends only on the handle not being null.
    return object ? TRUE : FALSE;
}
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    // Fonts are tried first and succeed even with a null context. Anything that is not a font,
    // region or bitmap gets a fresh, unrecorded handle.
    if (HGDIOBJ previousFont = nullptr; SelectFont(dc, object, &previousFont)) return previousFont;
    if (!dc) return nullptr;
    if (auto region = S().regions.find(Key(object)); region != S().regions.end()) {
        Window* w = PaintTarget(dc);
        if (!w) return nullptr;
        // The rectangle is copied, so deleting the region leaves the clip in place until the next
        // BeginPaint.
        w->clip = region->second;
        const RECT& r = region->second;
        const bool empty = r.right <= r.left || r.bottom <= r.top;
        return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(empty ? 1 : 2));
    }
    if (S().bitmaps.contains(Key(object))) {
        auto memory = S().memoryContexts.find(Key(dc));
        if (memory == S().memoryContexts.end()) return nullptr;
        const std::uintptr_t previous = memory->second;
        memory->second = Key(object);
        return reinterpret_cast<HGDIOBJ>(previous);
    }
    return NewObject();
}
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    Line("FillRect(" + R(rect) + ")");
    Window* w = PaintTarget(dc);
    // The trace line is written even when nothing is recorded.
    if (w && rect)
        w->drawing.push_back({Drawn::Kind::Fill, *rect, Visible(w, *rect), w->clip, brush, 0});
    return dc ? 1 : 0;
}

HBITMAP LoadBitmapA(HINSTANCE, const char* name) {
    const auto id = Key(name);
    // Only integer ids below 0x10000 are looked up. A name string, or a resource whose
    // BitmapColors is empty, gives no bitmap.
    const BitmapResource* resource =
        id < 0x10000 ? FindBitmapResource(static_cast<WORD>(id)) : nullptr;
    HBITMAP bitmap = nullptr;
    if (resource && !BitmapColors(*resource).empty()) {
        bitmap = NewObject();
        S().bitmaps[Key(bitmap)] = Bitmap{resource->id, resource->width, resource->height};
    }
    Line("LoadBitmapA(" + (id < 0x10000 ? std::to_string(id) : Arg(name)) +
         ") = " + (bitmap ? "1" : "0"));
    return bitmap;
}

int GetObjectA(HGDIOBJ object, int size, void* out) {
    auto it = S().bitmaps.find(Key(object));
    if (it == S().bitmaps.end() || !out || size < static_cast<int>(sizeof(BITMAP))) return 0;
    const Bitmap& b = it->second;
    const int bits = b.resourceId ? 4 : 1;
    // Rows are padded to whole 16-bit words.
    const BITMAP info{
        0, b.width, b.height, (b.width * bits + 15) / 16 * 2, 1, static_cast<WORD>(bits), nullptr};
    std::memcpy(out, &info, sizeof info);
    return static_cast<int>(sizeof info);
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    HRGN region = NewObject();
    S().regions[Key(region)] = RECT{left, top, right, bottom};
    Line("CreateRectRgn(" + std::to_string(left) + ", " + std::to_string(top) + ", " +
         std::to_string(right) + ", " + std::to_string(bottom) + ")");
    return region;
}

HDC CreateCompatibleDC(HDC dc) {
    HDC memory = nullptr;
    // A source that is neither null nor a live window's context gets no memory context.
    if (!dc || PaintTarget(dc)) {
        memory = reinterpret_cast<HDC>(NewObject());
        S().memoryContexts[Key(memory)] = Placeholder();
    }
    Line("CreateCompatibleDC(" + (dc ? Arg(reinterpret_cast<HWND>(dc)) : std::string("NULL")) +
         ") = " + (memory ? "1" : "0"));
    return memory;
}

BOOL DeleteDC(HDC dc) {
    // Only memory contexts are removed, and the bitmap selected into one stays alive.
    const BOOL deleted = S().memoryContexts.erase(Key(dc)) != 0 ? TRUE : FALSE;
    Line("DeleteDC() = " + std::to_string(deleted));
    return deleted;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int, int, DWORD rop) {
    Window* w = PaintTarget(dest);
    auto memory = S().memoryContexts.find(Key(source));
    // Source offsets are ignored. A zero or negative size still answers TRUE but records nothing.
    const bool done = w && memory != S().memoryContexts.end() && rop == SRCCOPY;
    if (done && width > 0 && height > 0) {
        // Widened: a picture placed near the 32-bit edges must not overflow.
        const auto edge = [](long long from, int size) {
            return static_cast<LONG>(std::clamp<long long>(from + size, INT32_MIN, INT32_MAX));
        };
        // Example: x = 2147483600 with width 100 gives right = 2147483647 instead of a wrapped
        // negative value.
        const RECT r{x, y, edge(x, width), edge(y, height)};
        const auto bitmap = S().bitmaps.find(memory->second);
        const WORD id = bitmap != S().bitmaps.end() ? bitmap->second.resourceId : 0;
        w->drawing.push_back({Drawn::Kind::Bitmap, r, Visible(w, r), w->clip,
                              reinterpret_cast<HGDIOBJ>(memory->second), id});
    }
    Line("BitBlt(" + (w ? Arg(H(w)) : std::string("NULL")) + ", " + std::to_string(x) + ", " +
         std::to_string(y) + ", " + std::to_string(width) + ", " + std::to_string(height) + ", " +
         (rop == SRCCOPY ? std::string("SRCCOPY") : Hex(rop)) + ") = " + (done ? "1" : "0"));
    return done ? TRUE : FALSE;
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
    // The text is traced but never measured or recorded as drawing.
    Line("DrawTextA(" + Arg(text) + ")");
    return dc ? 1 : 0;
}

namespace headless {

int RepaintRequests(HWND window) {
    Window* w = Find(window);
    return w ? w->repaintRequests : 0;
}

bool EraseRequested(HWND window) {
    Window* w = Find(window);
    return w && w->erasePending;
}

std::size_t DrawingObjects() {
    // The memory contexts' shared placeholder is a stock object, not counted.
    const auto placeholder = S().bitmaps.count(Placeholder());
    return S().bitmaps.size() - placeholder + S().regions.size() + S().memoryContexts.size();
}

std::vector<Drawn> LastPaint(HWND window) {
    Window* w = Find(window);
    return w ? w->lastPaint : std::vector<Drawn>{};
}

void PaintPending() {
    // Windows are collected first and checked again before delivery, because a handler may destroy
    // windows or repaint them. A window that becomes pending during the pass, after its turn or
    // after collection, waits for the next call.
    std::vector<Window*> pending;
    for (auto& w : S().windows) {
        if (w->alive && w->paintPending) pending.push_back(w.get());
    }
    for (Window* w : pending) {
        if (w->alive && w->paintPending) Deliver(H(w), WM_PAINT, 0, 0);
    }
}

}  // namespace headless
