// INI text: the one reader and writer of the program's settings file, the controllers file and
// the axis store. The rules are in docs/ini-text.md; in short:
// - a line ends at LF, CR LF or a lone CR; a UTF-8 byte-order mark before the first line is
//   skipped; a NUL ends the line's text (what follows it up to the line end is ignored);
// - blanks (space, tab) around names, the equals sign and values do not count;
// - a line starting with ';' or '#' is a comment, and so is the rest of a line from a ';' or '#'
//   that follows a blank; a value in double quotes loses them and may hold anything;
// - "[name]" opens a section; "key=value" sets a key; names match without regard to ASCII case;
// - sections of one name are one section, and the first of two equal keys counts.
// Pure functions on text; the callers do the file input and output.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace initext {

enum class LineKind {
    Blank,       // nothing but blanks
    Comment,     // a whole-line comment
    Section,     // "[name]", maybe followed by a comment
    BadSection,  // starts with '[' but is not a whole section line: opens a section no name matches
    Key,         // "key=value"
    Bad,         // anything else: text without '=', or an empty key
};

struct Line {
    LineKind kind = LineKind::Blank;
    int number = 0;          // 1 for the first line
    std::string_view name;   // Section: its name; Key: the key (both without blanks)
    std::string_view value;  // Key: the value without blanks, comment or quotes
    std::string_view text;   // the line's text up to a NUL, without its line end
    std::size_t begin = 0;   // offset of the line's first byte (after a byte-order mark)
    std::size_t end = 0;     // offset of its line end (text.size() when it has none)
    std::size_t next = 0;    // offset just after its line end
};

// Every line of `text`, in order. The views point into `text`.
std::vector<Line> Split(std::string_view text);

// `s` without blanks (space, tab) at either end.
std::string_view Trim(std::string_view s);

// Whether two section or key names are the same: blanks at the ends and ASCII case do not count.
bool SameName(std::string_view a, std::string_view b);

// `name` without blanks at its ends and in ASCII lower case: a key for maps of names that match
// as SameName says.
std::string FoldedName(std::string_view name);

// Every key of a text with its value, read once, so that looking up many keys does not read
// the text again each time. Holds its own copies: the text may go.
class Keys {
  public:
    explicit Keys(std::string_view text);
    // The value of `key` in `section`, or nothing when either is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

  private:
    // By section and key as FoldedName gives them; the first line of a key counts.
    std::map<std::pair<std::string, std::string>, std::string> values_;
};

// The value of `key` in `section`, or nothing when either is missing.
std::optional<std::string> Find(std::string_view text, std::string_view section,
                                std::string_view key);

// The text with `key` in `section` set to `value`, every other byte kept: an existing key keeps
// its place and its line end, a new key goes after the section's last non-blank line, a new
// section at the end of the file after a blank line; added lines take the file's first line end
// (LF in a file without one). A value that would not read back as given is written in double
// quotes. Nothing when the section or key could not be read back as given (a line end, ']' in a
// section name, '=' in a key, a key starting with '[', ';' or '#', an empty name) or the value
// holds a line end.
std::optional<std::string> Set(std::string_view text, std::string_view section,
                               std::string_view key, std::string_view value);

}  // namespace initext
