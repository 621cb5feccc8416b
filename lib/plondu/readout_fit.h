// How a readout fits its text into its width: the whole text at the window's font if it fits,
// else at the largest smaller size down to a floor, else at the floor with the end cut off and
// "..." in its place, so that a cut never passes for a whole number.
#pragma once

#include <functional>
#include <string>
#include <string_view>

struct TextExtent {
    int width;
    int height;
};

struct ReadoutFit {
    int fontHeight;     // pixel height to paint with; 0 for the window's own font
    std::string shown;  // the text to paint
};

inline constexpr int kReadoutFloorHeight = 8;  // smaller digits are no longer read at a glance
inline constexpr std::string_view kReadoutEllipsis = "...";

// `measure(height, text)` gives the text's extent at a font height (0: the window's own font).
ReadoutFit FitReadoutText(std::string_view text, int width,
                          const std::function<TextExtent(int, std::string_view)>& measure);
