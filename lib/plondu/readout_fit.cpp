#include "lib/plondu/readout_fit.h"

ReadoutFit FitReadoutText(std::string_view text, int width,
                          const std::function<TextExtent(int, std::string_view)>& measure) {
    const TextExtent whole = measure(0, text);
    if (whole.width <= width) return {0, std::string(text)};
    // Smaller sizes, largest first; a size is only taken when its characters really are smaller
    // than the window font's.
    for (int height = whole.height - 1; height >= kReadoutFloorHeight; --height) {
        const TextExtent extent = measure(height, text);
        if (extent.height < whole.height && extent.width <= width) {
            return {height, std::string(text)};
        }
    }
    // The longest beginning that fits with the mark after it; the mark alone when none does.
    std::size_t low = 0, high = text.size();
    while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        const std::string candidate =
            std::string(text.substr(0, mid)) + std::string(kReadoutEllipsis);
        if (measure(kReadoutFloorHeight, candidate).width <= width) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return {kReadoutFloorHeight, std::string(text.substr(0, low)) + std::string(kReadoutEllipsis)};
}
