// The text rules of profile files, shared by both backends: reading a key from a file's text and
// setting a key in it. Pure functions; the backends do the file input and output.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace profile_text {

// The value of `key` in `section`, or nothing when either is missing.
std::optional<std::string> Find(std::string_view text, std::string_view section,
                                std::string_view key);

// The integer reading of a value (see GetPrivateProfileIntA).
unsigned ParseInt(std::string_view value);

// The file's text with `key` in `section` set to `value`.
std::string Set(std::string_view text, std::string_view section, std::string_view key,
                std::string_view value);

}  // namespace profile_text
