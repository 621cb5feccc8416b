#include "core/whole_number_text.h"

#include <array>
#include <charconv>

std::string WholeNumberText(double value) {
    // Room for the largest double's 309 digits and a sign. Cheaper than printf, which the
    // status tick would pay for twice on every tick.
    std::array<char, 320> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, 0);
    return std::string(buffer.data(), result.ptr);
}
