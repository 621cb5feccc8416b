// Headless fonts: a model font whose every character is half as wide as it is high, so that
// measuring and fitting text gives the same answer on every machine. Implements font.h.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/font.h"
#include "platform/headless/state.h"

namespace {

constexpr int kWindowFontHeight = 13;  // the dialog font's character height at 8 points, 96 dpi

std::map<std::uintptr_t, int>& Fonts() {  // handle -> pixel height, 0 for the window's own
    static std::map<std::uintptr_t, int> fonts;
    return fonts;
}
std::map<HDC, HGDIOBJ>& Selected() {
    static std::map<HDC, HGDIOBJ> selected;
    return selected;
}

HGDIOBJ NewFont(int height) {
    static std::uintptr_t next = 0x7000000;
    next += 16;
    Fonts()[next] = height;
    return reinterpret_cast<HGDIOBJ>(next);
}

HGDIOBJ WindowFont() {
    static HGDIOBJ font = NewFont(0);
    return font;
}

int HeightOf(HDC dc) {
    const auto selected = Selected().find(dc);
    if (selected == Selected().end()) return kWindowFontHeight;
    const auto font = Fonts().find(reinterpret_cast<std::uintptr_t>(selected->second));
    return font == Fonts().end() || font->second == 0 ? kWindowFontHeight : font->second;
}

}  // namespace

namespace headless::detail {

bool SelectFont(HDC dc, HGDIOBJ object, HGDIOBJ* previous) {
    if (Fonts().count(reinterpret_cast<std::uintptr_t>(object)) == 0) return false;
    *previous = nullptr;
    if (dc == nullptr) return true;
    const auto it = Selected().find(dc);
    *previous = it != Selected().end() ? it->second : WindowFont();
    Selected()[dc] = object;
    return true;
}

void DeleteFont(HGDIOBJ object) {
    if (object != WindowFont()) Fonts().erase(reinterpret_cast<std::uintptr_t>(object));
}

}  // namespace headless::detail

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (font == nullptr) return nullptr;
    return NewFont(FontPixelHeight(*font));
}

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size) {
    if (dc == nullptr || text == nullptr || size == nullptr || count < 0) return FALSE;
    const int height = HeightOf(dc);
    size->cx = count * ((height + 1) / 2);
    size->cy = height;
    return TRUE;
}
