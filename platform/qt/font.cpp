// Qt backend: fonts for painting.
// Implements: CreateFontIndirectA, GetTextExtentPoint32A, and fonts in SelectObject and
// DeleteObject. A font is the window's own font at another pixel size; the face name is not
// followed (the template font is the only face the program paints with).
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "platform/font.h"
#include "platform/qt/qt_backend.h"

namespace dozqt {
namespace {

HGDIOBJ NewFont(int pixelHeight) {
    const std::uintptr_t handle = (Backend().nextObject++ << 16) | 0x60;
    Backend().fonts[handle] = pixelHeight;
    return reinterpret_cast<HGDIOBJ>(handle);
}

HGDIOBJ WindowFont() {
    if (Backend().windowFont == 0) {
        Backend().windowFont = reinterpret_cast<std::uintptr_t>(NewFont(0));
    }
    return reinterpret_cast<HGDIOBJ>(Backend().windowFont);
}

// The font a context paints with: its window's font, at the selected font's size.
QFont FontOf(const DeviceContext& context) {
    Window* window = FindWindow(context.window);
    QFont font = window != nullptr && window->widget ? window->widget->font() : QFont();
    const auto it = Backend().fonts.find(reinterpret_cast<std::uintptr_t>(context.font));
    if (it != Backend().fonts.end() && it->second > 0) font.setPixelSize(it->second);
    return font;
}

DeviceContext* FindContext(HDC dc) {
    const auto it = Backend().contexts.find(reinterpret_cast<std::uintptr_t>(dc));
    return it == Backend().contexts.end() ? nullptr : it->second.get();
}

}  // namespace

bool SelectFontObject(HDC dc, HGDIOBJ object, HGDIOBJ* previous) {
    if (Backend().fonts.count(reinterpret_cast<std::uintptr_t>(object)) == 0) return false;
    DeviceContext* context = FindContext(dc);
    if (context == nullptr) {
        *previous = nullptr;
        return true;
    }
    *previous = context->font != nullptr ? context->font : WindowFont();
    context->font = object;
    if (context->painter) context->painter->setFont(FontOf(*context));
    return true;
}

bool DeleteFontObject(HGDIOBJ object) {
    const auto value = reinterpret_cast<std::uintptr_t>(object);
    if (Backend().fonts.count(value) == 0) return false;
    if (value != Backend().windowFont) Backend().fonts.erase(value);  // the stock one stays
    return true;
}

}  // namespace dozqt

using namespace dozqt;

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (font == nullptr) return nullptr;
    return NewFont(FontPixelHeight(*font));
}

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size) {
    DeviceContext* context = FindContext(dc);
    if (context == nullptr || text == nullptr || size == nullptr || count < 0) return FALSE;
    const QFontMetrics metrics(FontOf(*context));
    size->cx = metrics.horizontalAdvance(FromAnsi(text, count));
    size->cy = metrics.height();
    return TRUE;
}
