// Scenario scripts: lines of words, and the trace checks written beside them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/scenario/pattern.h"

namespace scenario {

struct Line {
    int number = 0;
    std::vector<std::string> words;  // quoted words arrive unquoted, their escapes resolved
    bool indented = false;
};

enum class CheckKind { Match, Next, Same, Not };

// The directive as a script writes it ("CHECK-NEXT:").
const char* DirectiveOf(CheckKind kind);

struct Check {
    int number = 0;
    CheckKind kind = CheckKind::Match;
    Pattern pattern;
};

struct Script {
    std::string path;
    std::vector<Line> lines;
    std::vector<Check> checks;
};

// Reads a script. On a malformed line, returns nothing and sets `error` to "path:line: what".
// A comment whose first word begins with CHECK is a directive, and so is one that only looks like
// a directive: a directive in another case ("check:", "Check-Not:"), one a slip away ("CHEKC:",
// "CHECK-NXT:"), any CHECK-WORD: in any case. A directive the runner does not know, a check after
// a command on the same line, a CHECK-NEXT or CHECK-SAME with no match before it, an empty text
// and a bad `{{regex}}` are malformed lines: a check that would silently not run is an error.
std::optional<Script> ParseScript(const std::string& path, const std::string& text,
                                  std::string& error);

// Verifies the checks against the trace, in the manner of FileCheck: CHECK matches in a line after
// the previous match's line, CHECK-NEXT in the very next line, CHECK-SAME later in the previous
// match's own line, and a CHECK-NOT must not match between the end of the previous match and the
// start of the next one (or the end of the trace). A script without any check fails. Returns the
// failures, empty when every check holds.
std::vector<std::string> VerifyChecks(const Script& script, const std::vector<std::string>& trace);

}  // namespace scenario
