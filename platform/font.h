// Fonts for painting: a smaller or larger cut of the window's own font, and text measurement.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "platform/types.h"

using HFONT = HGDIOBJ;

struct SIZE {
    LONG cx;
    LONG cy;
};

// The fields a font is made from here. A nonzero height is the characters' height in pixels
// (either sign; as large as 1000); 0 keeps the window's own size. An empty face name keeps the
// window's own face.
struct LOGFONTA {
    LONG lfHeight;
    char lfFaceName[32];
};

// The pixel height both backends make a font of: the height's magnitude, at most 1000 (far past any
// screen's height: no larger size is worth making). 0 keeps the window's own size.
inline int FontPixelHeight(const LOGFONTA& font) {
    constexpr long kTallest = 1000;
    return static_cast<int>(std::min(kTallest, std::abs(static_cast<long>(font.lfHeight))));
}

// Makes a font; select it with SelectObject, delete it with DeleteObject once it is deselected.
// Null when `font` is null.
HFONT CreateFontIndirectA(const LOGFONTA* font);

// The width and height of the first `count` characters of `text` in the font selected into
// `dc` (the window's own font until one is selected). FALSE for an unknown context.
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size);
