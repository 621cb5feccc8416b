// What the profile operations of both backends share beyond the INI text rules (lib/initext):
// the largest file they take, reading a value as an integer and handing a value to the caller's
// buffer. The backends do the file input and output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace profile_text {

// A profile file larger than this is neither read nor written: its keys read as their defaults
// and writes to it fail, leaving it whole; nor does a write make a file larger. The settings file
// holds about 1 KB; reading one of megabytes key by key would hold start-up up for seconds.
inline constexpr std::uint64_t kMaxFileSize = 1024 * 1024;
inline bool TooLarge(std::uint64_t size) {
    return size > kMaxFileSize;
}

// The integer reading of a value (see GetPrivateProfileIntA).
unsigned ParseInt(std::string_view value);

// Copies `text` up to its first NUL into `buffer`, cut to size - 1 characters, and terminates
// it; returns the number of characters copied (0 when there is no buffer).
std::size_t CopyCut(std::string_view text, char* buffer, std::size_t size);

}  // namespace profile_text
