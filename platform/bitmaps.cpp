// The bitmap registry and the letters-to-colours decoding both backends use.
#include "platform/bitmaps.h"

#include <cstring>

const COLORREF kStandardPalette16[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

namespace {

// A function-local static, so the registry exists on first use whatever the order in which files'
// statics are initialised.
std::vector<const BitmapResource*>& Registered() {
    static std::vector<const BitmapResource*> registered;
    return registered;
}

}  // namespace

std::vector<COLORREF> BitmapColors(const BitmapResource& bitmap) {
    // With height 3 but two rows, the result is empty before any row is read.
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.rows.size() != static_cast<std::size_t>(bitmap.height)) {
        return {};
    }
    std::vector<COLORREF> colors;
    colors.reserve(static_cast<std::size_t>(bitmap.width) * bitmap.rows.size());
    for (const char* row : bitmap.rows) {
        // Width 4 with the row "ABC" gives an empty result.
        if (row == nullptr || std::strlen(row) != static_cast<std::size_t>(bitmap.width)) return {};
        for (const char* p = row; *p != '\0'; ++p) {
            const BitmapLegendEntry* entry = nullptr;
            for (const BitmapLegendEntry& e : bitmap.legend) {
                // There is no break, so a letter listed twice takes its last legend entry.
                if (e.letter == *p) entry = &e;
            }
            // One bad letter empties the whole result; no partial picture is returned.
            if (entry == nullptr || entry->paletteIndex < 0 || entry->paletteIndex > 15) return {};
            colors.push_back(kStandardPalette16[entry->paletteIndex]);
        }
    }
    return colors;
}

void AddBitmapResources(std::span<const BitmapResource* const> bitmaps) {
    for (const BitmapResource* b : bitmaps) {
        // The lookup before the push also keeps the first of two resources with the same id inside
        // one span. Null entries are skipped.
        if (b != nullptr && FindBitmapResource(b->id) == nullptr) Registered().push_back(b);
    }
}

const BitmapResource* FindBitmapResource(WORD id) {
    for (const BitmapResource* b : Registered()) {
        if (b->id == id) return b;
    }
    return nullptr;
}
