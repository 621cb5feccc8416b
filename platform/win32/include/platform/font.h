// Fonts for painting: the desktop's, with the platform's choice of size.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "types.h"

// The pixel height a font is made of: the height's magnitude, at most 1000. 0 keeps the window's
// own size.
inline int FontPixelHeight(const LOGFONTA& font) {
    constexpr long kTallest = 1000;
    return static_cast<int>(std::min(kTallest, std::abs(static_cast<long>(font.lfHeight))));
}
