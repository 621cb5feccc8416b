// Bitmap resources: pictures kept as rows of letters, one letter a pixel, and a legend that gives
// each letter its index in the standard 16-colour palette. Plain data shared by both backends.
#pragma once

#include <span>
#include <vector>

#include "platform/types.h"

struct BitmapLegendEntry {
    char letter;
    int paletteIndex;  // 0 to 15 in kStandardPalette16
};

struct BitmapResource {
    WORD id;
    int width;
    int height;
    std::span<const char* const> rows;  // top to bottom, `width` letters each
    std::span<const BitmapLegendEntry> legend;
};

// The desktop's standard 16-colour palette, by index.
extern const COLORREF kStandardPalette16[16];

// The resource's pixels as colours, row by row from the top, width × height of them. Empty when
// the resource is malformed: a row of the wrong length, a letter the legend lacks, a palette
// index outside 0 to 15, a size that does not match its rows.
std::vector<COLORREF> BitmapColors(const BitmapResource& bitmap);

// The registry both backends load bitmaps from; an identifier already there keeps its first
// resource. The resources must outlive every use.
void AddBitmapResources(std::span<const BitmapResource* const> bitmaps);
// The resource added under `id`; nullptr if none.
const BitmapResource* FindBitmapResource(WORD id);
