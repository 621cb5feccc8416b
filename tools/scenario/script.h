// Scenario scripts: lines of words, and the trace checks written beside them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace scenario {

struct Line {
    int number = 0;
    std::vector<std::string> words;  // quoted words arrive unquoted, their escapes resolved
    bool indented = false;
};

enum class CheckKind { Match, Next, Not };

struct Check {
    int number = 0;
    CheckKind kind = CheckKind::Match;
    std::string text;
};

struct Script {
    std::string path;
    std::vector<Line> lines;
    std::vector<Check> checks;
};

// Reads a script. On a malformed line, returns nothing and sets `error` to "path:line: what".
std::optional<Script> ParseScript(const std::string& path, const std::string& text,
                                  std::string& error);

// Verifies the checks against the trace, in the manner of FileCheck: each CHECK finds the next
// line containing its text, CHECK-NEXT must be the very next line, CHECK-NOT must not occur
// between the surrounding matches. Returns the failures, empty when every check holds.
std::vector<std::string> VerifyChecks(const Script& script, const std::vector<std::string>& trace);

}  // namespace scenario
