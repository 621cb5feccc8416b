// Qt backend: painting in WM_PAINT of registered-class windows.
// Implements: BeginPaint, EndPaint, InvalidateRect, GetStockObject, CreateSolidBrush,
// DeleteObject, SelectObject, FillRect, Ellipse, SetTextColor, SetBkMode, DrawTextA, LoadBitmapA,
// GetObjectA, CreateRectRgn, CreateCompatibleDC, DeleteDC, BitBlt.
// A device context wraps a QPainter on the window's widget; it draws only inside the widget's
// paint event, as Qt allows. Outside one, drawing does nothing. A memory context holds a bitmap
// (a QImage) that BitBlt copies from; regions are rectangles that become the painter's clip.
#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <optional>

#include "platform/bitmaps.h"
#include "platform/paint.h"
#include "platform/qt/qt_backend.h"

namespace dozqt {
namespace {

// The brushes, stock and created alike, keyed by handle. Bitmaps and regions sit in maps of their
// own, which DeleteObject and SelectObject look in before this one.
std::map<std::uintptr_t, Brush>& Objects() {
    return Backend().objects;
}

// Paint contexts from BeginPaint and memory contexts from CreateCompatibleDC share this map, which
// owns them. Erasing an entry destroys its QPainter, and that ends the drawing.
std::map<std::uintptr_t, std::unique_ptr<DeviceContext>>& Contexts() {
    return Backend().contexts;
}

// Handles of both kinds sit above 0x10000, clear of the small system-colour brush values.
std::uintptr_t NextHandle() {
    // The counter fills the upper bits and 0x60 the low ones, so a counter of 1 gives 0x10060 and
    // 2 gives 0x20060. Post-increment gives every call a new handle.
    return (Backend().nextObject++ << 16) | 0x60;
}

// A COLORREF keeps red in its lowest byte, then green, then blue; 0x000080FF becomes red 255,
// green 128, blue 0.
QColor ToQColor(COLORREF c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Each stock brush is made on its first request and then reused. Indices 0 to 4 run from white
// (255) to black (0); higher indices below kStockBrushes keep Brush's default colour. The stock
// flag keeps DeleteObject from removing them.
HGDIOBJ StockBrush(int which) {
    std::uintptr_t* handles = Backend().stockBrushes;
    if (which < 0 || which >= kStockBrushes) return nullptr;
    if (handles[which] == 0) {
        static const int greys[] = {255, 192, 128, 64, 0};
        Brush brush;
        brush.stock = true;
        if (which < 5) brush.color = QColor(greys[which], greys[which], greys[which]);
        handles[which] = NextHandle();
        Objects()[handles[which]] = brush;
    }
    return reinterpret_cast<HGDIOBJ>(handles[which]);
}

// Gives nullptr for a handle never issued or already ended. Every drawing call checks this before
// it touches the context.
DeviceContext* FindContext(HDC dc) {
    auto it = Contexts().find(reinterpret_cast<std::uintptr_t>(dc));
    return it == Contexts().end() ? nullptr : it->second.get();
}

// A brush handle, or a system colour index plus one as the desktop accepts in FillRect.
std::optional<QColor> BrushColor(HBRUSH brush) {
    // A real brush wins first. Otherwise values 1 to 31 are read as colour indices plus one: 6
    // gives the palette's Base, 16 gives Button, and any other gives Window. Zero and unknown
    // handles give no colour.
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    auto it = Objects().find(value);
    if (it != Objects().end()) return it->second.color;
    constexpr std::uintptr_t kWindowColour = 5 + 1, kButtonFace = 15 + 1;
    if (value == kWindowColour) return QApplication::palette().color(QPalette::Base);
    if (value == kButtonFace) return QApplication::palette().color(QPalette::Button);
    if (value > 0 && value <= 31) return QApplication::palette().color(QPalette::Window);
    return std::nullopt;
}

// RECT's right and bottom are exclusive, so {10, 20, 30, 25} becomes a QRect at (10, 20) that is
// 20 wide and 5 high.
QRect ToQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

std::uintptr_t Key(const void* handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

// The 1 × 1 picture a new memory context holds, as on the desktop; never deleted.
std::uintptr_t PlaceholderBitmap() {
    std::uintptr_t& handle = Backend().placeholderBitmap;
    if (handle == 0) {
        handle = NextHandle();
        QImage image(1, 1, QImage::Format_RGB32);
        image.fill(Qt::black);
        Backend().bitmaps[handle] = image;
    }
    return handle;
}

}  // namespace
}  // namespace dozqt

using namespace dozqt;

// Outside the widget's paint event no painter is opened, so later drawing does nothing and rcPaint
// covers the whole widget. Inside it, rcPaint is the event's rectangle. Each call issues a fresh
// handle, and EndPaint removes it again.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    Window* record = FindWindow(window);
    if (record == nullptr || paint == nullptr || !record->widget) return nullptr;
    auto context = std::make_unique<DeviceContext>();
    context->window = window;
    context->brush = StockBrush(0);
    context->brushColor = QColor(Qt::white);
    QRect area = record->widget->rect();
    // Qt allows a QPainter on a widget only while that widget handles its paint event.
    if (record->inPaintEvent) {
        context->painter = std::make_unique<QPainter>(record->widget.data());
        context->painter->setFont(record->widget->font());
        area = record->paintRect;
    }
    paint->fErase = FALSE;
    // The pending erase is used up here either way. With a class background colour and a painter,
    // the whole widget is filled. Otherwise fErase tells the procedure to erase, and that includes
    // a BeginPaint made outside a paint event.
    if (record->erasePending) {
        const auto background = record->windowClass != nullptr
                                    ? BrushColor(record->windowClass->background)
                                    : std::nullopt;
        if (background && context->painter) {
            context->painter->fillRect(record->widget->rect(), *background);
        } else {
            paint->fErase = TRUE;  // no class background: the procedure erases
        }
        record->erasePending = false;
    }
    // Converts back to exclusive edges: left plus width gives right.
    paint->rcPaint = {area.left(), area.top(), area.left() + area.width(),
                      area.top() + area.height()};
    const std::uintptr_t handle = NextHandle();
    Contexts()[handle] = std::move(context);
    paint->hdc = reinterpret_cast<HDC>(handle);
    return paint->hdc;
}

// The window is not looked at. A second EndPaint for the same hdc finds nothing to erase and
// returns FALSE.
BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (paint == nullptr) return FALSE;
    return Contexts().erase(reinterpret_cast<std::uintptr_t>(paint->hdc)) != 0 ? TRUE : FALSE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    Window* record = FindWindow(window);
    if (record == nullptr || !record->widget) return FALSE;
    // The request stays set until the next BeginPaint; a later call with erase FALSE does not
    // clear it.
    if (erase != FALSE) record->erasePending = true;
    // Qt merges the requests made before the next paint into one paint event.
    if (rect != nullptr) {
        record->widget->update(ToQRect(*rect));
    } else {
        record->widget->update();
    }
    return TRUE;
}

HGDIOBJ GetStockObject(int which) {
    return StockBrush(which);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    const std::uintptr_t handle = NextHandle();
    Objects()[handle] = Brush{ToQColor(color), false};
    return reinterpret_cast<HBRUSH>(handle);
}

BOOL DeleteObject(HGDIOBJ object) {
    // Checks run in this order: fonts, then the placeholder bitmap (kept, but reported as
    // deleted), then bitmaps, regions and brushes. Only a handle found nowhere gives FALSE.
    if (DeleteFontObject(object)) return TRUE;
    const std::uintptr_t key = Key(object);
    if (key != 0 && key == Backend().placeholderBitmap) return TRUE;
    if (Backend().bitmaps.erase(key) != 0 || Backend().regions.erase(key) != 0) return TRUE;
    auto it = Objects().find(key);
    if (it == Objects().end()) return FALSE;
    if (!it->second.stock) Objects().erase(it);  // stock objects are never deleted
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    // Fonts are tried first, then regions, bitmaps and brushes, each going only into the kind of
    // context that can use it. A region in a memory context or a bitmap in a paint context gives
    // nullptr and changes nothing.
    if (HGDIOBJ previousFont = nullptr; SelectFontObject(dc, object, &previousFont)) {
        return previousFont;
    }
    DeviceContext* context = FindContext(dc);
    if (context == nullptr) return nullptr;
    if (auto region = Backend().regions.find(Key(object)); region != Backend().regions.end()) {
        if (context->memory) return nullptr;
        // Qt keeps the paint event's own clip apart and always intersects with it.
        if (context->painter) context->painter->setClipRect(region->second, Qt::ReplaceClip);
        // Returns 1 for an empty region and 2 otherwise, the values the desktop gives NULLREGION
        // and SIMPLEREGION.
        const auto kind = static_cast<std::uintptr_t>(region->second.isEmpty() ? 1 : 2);
        return reinterpret_cast<HGDIOBJ>(kind);
    }
    if (Backend().bitmaps.count(Key(object)) != 0) {
        if (!context->memory) return nullptr;
        const std::uintptr_t previous = context->bitmap;
        context->bitmap = Key(object);
        return reinterpret_cast<HGDIOBJ>(previous);
    }
    auto it = Objects().find(reinterpret_cast<std::uintptr_t>(object));
    if (context == nullptr || it == Objects().end()) return nullptr;
    HGDIOBJ previous = context->brush;
    context->brush = object;
    // The context keeps the colour, so deleting the brush later cannot leave it dangling.
    context->brushColor = it->second.color;
    return previous;
}

// Uses the brush passed in, not the selected one. It still returns 1 when there is no painter and
// nothing is drawn.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* context = FindContext(dc);
    const auto color = BrushColor(brush);
    if (context == nullptr || rect == nullptr || !color) return 0;
    if (context->painter) context->painter->fillRect(ToQRect(*rect), *color);
    return 1;
}

// Fills with the selected brush's colour and outlines with a one-pixel black pen. For (0, 0, 10,
// 10) the ellipse spans 0.5 to 9.5, through the centres of pixels 0 and 9.
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* context = FindContext(dc);
    if (context == nullptr) return FALSE;
    if (QPainter* painter = context->painter.get()) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(Qt::black, 0));
        painter->setBrush(context->brushColor ? QBrush(*context->brushColor) : QBrush());
        // The outline runs through the pixels from left to right - 1, top to bottom - 1.
        painter->drawEllipse(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
        painter->restore();
    }
    return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    DeviceContext* context = FindContext(dc);
    if (context == nullptr) return 0xFFFFFFFF;  // CLR_INVALID
    const COLORREF previous = context->textColor;
    context->textColor = color;
    return previous;
}

// Takes only TRANSPARENT or 2; any other mode returns 0 and leaves the context as it was.
int SetBkMode(HDC dc, int mode) {
    DeviceContext* context = FindContext(dc);
    if (context == nullptr || (mode != TRANSPARENT && mode != 2)) return 0;
    const int previous = context->bkMode;
    context->bkMode = mode;
    return previous;
}

// DT_CENTER wins over DT_RIGHT, and vertical centring applies only with DT_SINGLELINE. An
// ampersand marks a mnemonic. The returned height is measured even without a painter, with the
// application font. An opaque background is filled only over the text's bounds inside the box.
int DrawTextA(HDC dc, const char* text, int count, RECT* rect, UINT format) {
    DeviceContext* context = FindContext(dc);
    if (context == nullptr || text == nullptr || rect == nullptr) return 0;
    const QString string = FromAnsi(text, count);
    int flags = Qt::TextShowMnemonic;
    if ((format & DT_CENTER) != 0) {
        flags |= Qt::AlignHCenter;
    } else if ((format & DT_RIGHT) != 0) {
        flags |= Qt::AlignRight;
    } else {
        flags |= Qt::AlignLeft;
    }
    const bool single = (format & DT_SINGLELINE) != 0;
    flags |= single && (format & DT_VCENTER) != 0 ? Qt::AlignVCenter : Qt::AlignTop;
    if (single) flags |= Qt::TextSingleLine;
    QPainter* painter = context->painter.get();
    const QFontMetrics metrics =
        painter != nullptr ? painter->fontMetrics() : QFontMetrics(QApplication::font());
    const QRect box = ToQRect(*rect);
    const QRect used = metrics.boundingRect(box, flags, string);
    if (painter != nullptr) {
        if (context->bkMode != TRANSPARENT) {
            painter->fillRect(used.intersected(box), ToQColor(context->bkColor));
        }
        painter->setPen(ToQColor(context->textColor));
        painter->drawText(box, flags, string);
    }
    return used.height();
}

// Only integer ids below 0x10000 are looked up; a real string pointer gives nullptr. Pixels are
// taken row by row, each COLORREF turned into an RGB pixel.
HBITMAP LoadBitmapA(HINSTANCE, const char* name) {
    const std::uintptr_t id = Key(name);
    const BitmapResource* resource =
        id < 0x10000 ? FindBitmapResource(static_cast<WORD>(id)) : nullptr;
    if (resource == nullptr) return nullptr;
    const std::vector<COLORREF> colors = BitmapColors(*resource);
    if (colors.empty()) return nullptr;
    QImage image(resource->width, resource->height, QImage::Format_RGB32);
    for (int y = 0; y < resource->height; ++y) {
        for (int x = 0; x < resource->width; ++x) {
            const COLORREF c = colors[static_cast<std::size_t>(y * resource->width + x)];
            image.setPixel(x, y, ToQColor(c).rgb());
        }
    }
    const std::uintptr_t handle = NextHandle();
    Backend().bitmaps[handle] = image;
    return reinterpret_cast<HBITMAP>(handle);
}

// Answers for bitmaps only. A width of 10 at 4 bits gives (40 + 15) / 16 * 2 = 6 bytes a row; the
// 1-bit placeholder gives 2.
int GetObjectA(HGDIOBJ object, int size, void* out) {
    auto it = Backend().bitmaps.find(Key(object));
    if (it == Backend().bitmaps.end() || out == nullptr ||
        size < static_cast<int>(sizeof(BITMAP))) {
        return 0;
    }
    const bool placeholder = it->first == Backend().placeholderBitmap;
    const int bits = placeholder ? 1 : 4;  // resources are 16-colour pictures
    const int width = it->second.width();
    // Rows are padded to whole 16-bit words.
    const BITMAP info{0,
                      width,
                      it->second.height(),
                      (width * bits + 15) / 16 * 2,
                      1,
                      static_cast<WORD>(bits),
                      nullptr};
    std::memcpy(out, &info, sizeof info);
    return static_cast<int>(sizeof info);
}

// An inverted rectangle, such as left 10 and right 5, becomes empty with width 0 instead of a
// negative size.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    const std::uintptr_t handle = NextHandle();
    // Widened: the size of a rectangle near the 32-bit edges must not overflow.
    const long long width = std::max(0LL, static_cast<long long>(right) - left);
    const long long height = std::max(0LL, static_cast<long long>(bottom) - top);
    Backend().regions[handle] =
        QRect(left, top, static_cast<int>(std::min<long long>(width, INT_MAX)),
              static_cast<int>(std::min<long long>(height, INT_MAX)));
    return reinterpret_cast<HRGN>(handle);
}

// A null dc is accepted; any other must be a live context. The new context has no painter, so it
// serves only as BitBlt's source through the bitmap selected into it.
HDC CreateCompatibleDC(HDC dc) {
    if (dc != nullptr && FindContext(dc) == nullptr) return nullptr;
    auto context = std::make_unique<DeviceContext>();
    context->memory = true;
    context->bitmap = PlaceholderBitmap();
    const std::uintptr_t handle = NextHandle();
    Contexts()[handle] = std::move(context);
    return reinterpret_cast<HDC>(handle);
}

// Only memory contexts are deleted here; paint contexts end through EndPaint.
BOOL DeleteDC(HDC dc) {
    auto it = Contexts().find(Key(dc));
    if (it == Contexts().end() || !it->second->memory) return FALSE;
    Contexts().erase(it);
    return TRUE;
}

// Copies from a memory context's selected bitmap only, and with SRCCOPY only. It returns TRUE even
// when no painter or a size of zero or less means nothing is drawn.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    DeviceContext* to = FindContext(dest);
    DeviceContext* from = FindContext(source);
    if (to == nullptr || from == nullptr || !from->memory || rop != SRCCOPY) return FALSE;
    auto picture = Backend().bitmaps.find(from->bitmap);
    if (picture == Backend().bitmaps.end()) return FALSE;
    if (to->painter && width > 0 && height > 0) {
        to->painter->drawImage(QPoint(x, y), picture->second, QRect(sx, sy, width, height));
    }
    return TRUE;
}
