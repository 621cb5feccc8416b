// What an axis's readout shows, as the `display` field of its record holds it. A value read
// from a file may be anything; only these are shown.
#pragma once

#include <cstdint>

enum DisplayKind : std::int16_t {
    DISPLAY_POSITION = 0,
    DISPLAY_VELOCITY = 1,  // the programmed velocity
    DISPLAY_FOLLOWING_ERROR = 2,
    DISPLAY_KIND_COUNT = 3
};

inline bool IsDisplayKind(std::int16_t display) {
    return display >= 0 && display < DISPLAY_KIND_COUNT;
}
