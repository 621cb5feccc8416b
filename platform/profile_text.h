// What the profile operations of both backends share beyond the INI text rules (lib/initext):
// reading a value as an integer and handing a value to the caller's buffer. The backends do the
// file input and output.
#pragma once

#include <cstddef>
#include <string_view>

namespace profile_text {

// The integer reading of a value (see GetPrivateProfileIntA).
unsigned ParseInt(std::string_view value);

// Copies `text` up to its first NUL into `buffer`, cut to size - 1 characters, and terminates
// it; returns the number of characters copied (0 when there is no buffer).
std::size_t CopyCut(std::string_view text, char* buffer, std::size_t size);

}  // namespace profile_text
