/*
 * Reads a scenario script into command lines and FileCheck-style checks, and verifies those checks
 * against a run's trace. ParseScript splits each other line into words, bare or quoted with
 * escapes. It turns each '#' line whose first word is a check directive into a Check with a
 * compiled Pattern, and rejects comments that only look like directives (another case, a small
 * misspelling) with a suggestion. VerifyChecks walks the checks in order, keeping the position
 * where the last positive check matched. CHECK-NOT checks wait until the next positive match, or
 * the trace's end, closes the span they must stay out of.
 */
#include "tools/scenario/script.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace scenario {

namespace {

// Declared ahead because SplitWords refuses a directive-like comment that trails a command.
bool LooksLikeDirective(const std::string& comment);

// Appends the line's words to words and returns false with error set on a bad one. A bare word
// runs to the next blank; a quoted word runs to its closing quote and may hold blanks and escapes.
// For example, `type "a b\t" # note` gives the two words type and "a b" followed by a tab.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // Only a '#' at the start of a word counts; one inside a quoted word or after other bytes
        // of a bare word stays in that word.
        if (i < line.size() && line[i] == '#' && LooksLikeDirective(line.substr(i + 1))) {
            error = "a check after a command: a check stands on a line of its own";
            return false;
        }
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    word += c;
                    continue;
                }
                // A backslash as the line's last byte leaves closed false, so the line fails as
                // unterminated text.
                if (i >= line.size()) break;
                char e = line[i++];
                switch (e) {
                    case 'n':
                        word += '\n';
                        break;
                    case 't':
                        word += '\t';
                        break;
                    case 'r':
                        word += '\r';
                        break;
                    case '"':
                        word += '"';
                        break;
                    case '\\':
                        word += '\\';
                        break;
                    case 'x': {
                        // Exactly two hex digits must follow, so \x4 or \xZZ fails rather than
                        // reading fewer.
                        if (i + 2 > line.size() ||
                            !std::isxdigit(static_cast<unsigned char>(line[i])) ||
                            !std::isxdigit(static_cast<unsigned char>(line[i + 1]))) {
                            error = "bad \\x escape";
                            return false;
                        }
                        // Two hex digits give 0 to 255, one byte.
                        word += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
                        i += 2;
                        break;
                    }
                    default:
                        error = std::string("unknown escape \\") + e;
                        return false;
                }
            }
            if (!closed) {
                error = "unterminated quoted text";
                return false;
            }
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                word += line[i++];
        }
        // An empty quoted word "" is still pushed as a word.
        words.push_back(word);
    }
    return true;
}

std::string Trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// Intended keeps the earlier kind on a tie, since it replaces its choice only on a strictly
// smaller distance.
constexpr CheckKind kKinds[] = {CheckKind::Match, CheckKind::Next, CheckKind::Same, CheckKind::Not};

// A comment's first word: up to a blank, or up to and with a colon.
std::string FirstWord(const std::string& body) {
    // For "CHECK:abc" this gives "CHECK:", so a directive needs no blank after its colon.
    std::size_t end = 0;
    while (end < body.size() && !std::isspace(static_cast<unsigned char>(body[end]))) {
        ++end;
        if (body[end - 1] == ':') break;
    }
    return body.substr(0, end);
}

std::string Upper(std::string word) {
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

// The edits that turn one word into the other: insertions, deletions, substitutions, and swaps
// of neighbours (a common slip of the fingers, CHEKC).
std::size_t Distance(const std::string& a, const std::string& b) {
    // d[i][j] is the distance between the first i bytes of a and the first j of b; row and column
    // zero count pure deletions or insertions.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // The swap case: "CHEKC:" against "CHECK:" costs one here instead of two
            // substitutions.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// The directive a word that is none was probably meant as: the same in another case, or a slip
// away from it (one edit in CHECK:, two in the longer ones, so that prose such as "Cheap:" stays
// prose).
const char* Intended(const std::string& word) {
    const std::string upper = Upper(word);
    const char* closest = nullptr;
    std::size_t best = 0;
    for (CheckKind k : kKinds) {
        const std::string known = DirectiveOf(k);
        const std::size_t d = Distance(upper, known);
        // The word is upper-cased first, so "check:" is distance 0 from "CHECK:". "CHEK:" is one
        // edit from "CHECK:" and is kept. "CHECK-NXT:" is one edit from "CHECK-NEXT:", within the
        // two allowed for the longer names.
        if (d <= (known.size() > 6 ? 2u : 1u) && (!closest || d < best)) {
            closest = DirectiveOf(k);
            best = d;
        }
    }
    return closest;
}

// Whether a comment reads as a directive that is not one: a directive in another case or
// misspelt, or any CHECK-WORD: in any case. Ordinary prose ("check that ...") does not; a word
// ending in a colon or a hyphenated CHECK- one does.
bool LooksLikeDirective(const std::string& comment) {
    std::size_t start = 0;
    while (start < comment.size() && std::isspace(static_cast<unsigned char>(comment[start])))
        ++start;
    const std::string word = FirstWord(comment.substr(start));
    // Valid directives also return true here; ParseScript then sorts them from unknown ones.
    if (word.rfind("CHECK", 0) == 0) return true;
    const std::string upper = Upper(word);
    const bool colon = !upper.empty() && upper.back() == ':';
    // The tail is what lies between "CHECK" and the colon. "check:" leaves it empty, and
    // "check-label:" leaves "-LABEL"; both count.
    if (colon && upper.rfind("CHECK", 0) == 0) {
        const std::string tail = upper.substr(5, upper.size() - 6);
        if (tail.empty() || (tail.size() > 1 && tail[0] == '-' &&
                             std::all_of(tail.begin() + 1, tail.end(),
                                         [](char c) { return c >= 'A' && c <= 'Z'; })))
            return true;
    }
    // A word with no colon that does not start with CHECK- is prose ("check that"). Otherwise the
    // word is compared with a colon added. "Cheap:" is two substitutions from "CHECK:", past its
    // limit of one, so it stays prose.
    if (!colon && upper.rfind("CHECK-", 0) != 0) return false;
    return Intended(colon ? word : word + ":") != nullptr;
}

std::string UnknownDirective(const std::string& word) {
    const char* intended = Intended(word.back() == ':' ? word : word + ":");
    return "unknown directive '" + word + "'" +
           (intended ? std::string(" (did you mean ") + intended + "?)" : "");
}

}  // namespace

const char* DirectiveOf(CheckKind kind) {
    switch (kind) {
        case CheckKind::Match:
            return "CHECK:";
        case CheckKind::Next:
            return "CHECK-NEXT:";
        case CheckKind::Same:
            return "CHECK-SAME:";
        case CheckKind::Not:
            return "CHECK-NOT:";
    }
    // Reached only for a value outside the four enumerators.
    return "CHECK:";
}

std::optional<Script> ParseScript(const std::string& path, const std::string& text,
                                  std::string& error) {
    Script script;
    script.path = path;
    std::istringstream in(text);
    std::string raw;
    // Counts every physical line from 1, blank and comment lines included, so numbers in errors
    // and checks match the file.
    int number = 0;
    bool matched = false;  // a positive check came before: CHECK-NEXT and CHECK-SAME follow one
    auto fail = [&](const std::string& what) {
        error = path + ":" + std::to_string(number) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        ++number;
        // Dropping a trailing CR lets files with CRLF line ends parse the same.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string trimmed = Trim(raw);
        // An indented '#' line is a comment or check too, since the test is made on the trimmed
        // text.
        if (trimmed.rfind('#', 0) == 0) {
            const std::string body = Trim(trimmed.substr(1));
            if (!LooksLikeDirective(body)) continue;  // an ordinary comment
            const std::string directive = FirstWord(body);
            // end is the directive's length in body, so "# CHECK:foo" leaves "foo" as the pattern
            // text.
            const std::size_t end = directive.size();
            const CheckKind* kind = nullptr;
            for (const CheckKind& k : kKinds) {
                if (directive == DirectiveOf(k)) kind = &k;
            }
            // A lower-case "check:" passes LooksLikeDirective, fails here, and the error suggests
            // "CHECK:".
            if (!kind) return fail(UnknownDirective(directive));
            // CHECK-NOT never sets matched, so a file that opens with CHECK-NOT and then
            // CHECK-NEXT fails here.
            if ((*kind == CheckKind::Next || *kind == CheckKind::Same) && !matched) {
                return fail(std::string(DirectiveOf(*kind)) + " without a CHECK: before it");
            }
            if (*kind != CheckKind::Not) matched = true;
            std::string what;
            // Blanks around the pattern are trimmed off, so a check cannot require leading or
            // trailing blanks.
            auto pattern = Pattern::Compile(Trim(body.substr(end)), what);
            if (!pattern) return fail(std::string(DirectiveOf(*kind)) + " " + what);
            script.checks.push_back({number, *kind, std::move(*pattern)});
            continue;
        }
        Line line;
        line.number = number;
        // Records whether the raw line began with a blank; the words themselves keep no
        // indentation.
        line.indented = !raw.empty() && std::isspace(static_cast<unsigned char>(raw[0]));
        std::string what;
        if (!SplitWords(raw, line.words, what)) return fail(what);
        // Lines with no words, such as blank ones or those holding only a comment, are dropped but
        // still counted.
        if (!line.words.empty()) script.lines.push_back(std::move(line));
    }
    return script;
}

namespace {

// Where the previous match ended: a line and a column in it.
struct Position {
    std::size_t line = 0;
    std::size_t column = 0;
};

}  // namespace

std::vector<std::string> VerifyChecks(const Script& script, const std::vector<std::string>& trace) {
    std::vector<std::string> failures;
    // A script with no checks fails by itself, so an unchecked script cannot pass by matching
    // nothing.
    if (script.checks.empty()) {
        failures.push_back(script.path +
                           ": no CHECK lines: a checked script must say what it expects");
        return failures;
    }
    std::optional<Position> previous;  // none before the first match: the trace's start
    // Holds pointers into script.checks, which outlives this call.
    std::vector<const Check*> pendingNots;
    auto where = [&](const Check& c) {
        return script.path + ":" + std::to_string(c.number) + ": " + DirectiveOf(c.kind) + " \"" +
               c.pattern.Text() + "\" ";
    };
    auto tooComplex = [&](const Check& c, std::size_t line) {
        failures.push_back(where(c) + "is too complex to match against trace line " +
                           std::to_string(line + 1));
    };
    // Each pending CHECK-NOT must not match from the previous match's end up to `line`, `column`.
    auto settleNots = [&](std::size_t line, std::size_t column) {
        for (const Check* n : pendingNots) {
            std::size_t i = previous ? previous->line : 0;
            for (; i <= line && i < trace.size(); ++i) {
                const std::size_t from = previous && i == previous->line ? previous->column : 0;
                const std::size_t to = i == line ? column : trace[i].size();
                std::size_t b = 0, e = 0;
                const auto outcome = n->pattern.Find(trace[i], from, to, b, e);
                if (outcome == Pattern::Outcome::TooComplex) {
                    tooComplex(*n, i);
                    // Each CHECK-NOT reports at most once, at its first hit; the other pending
                    // ones are still searched.
                    break;
                }
                if (outcome == Pattern::Outcome::Found) {
                    failures.push_back(where(*n) + "found at trace line " + std::to_string(i + 1) +
                                       ": " + trace[i]);
                    break;
                }
            }
        }
        // Cleared so that each CHECK-NOT guards only the gap before the next positive match.
        pendingNots.clear();
    };
    for (const Check& c : script.checks) {
        if (c.kind == CheckKind::Not) {
            pendingNots.push_back(&c);
            continue;
        }
        // The lines this check may match in, and where in the first one it starts looking.
        std::size_t first = previous ? previous->line + 1 : 0;
        std::size_t last = trace.size();
        std::size_t from = 0;
        // last may pass the trace's end; the loop's bound on trace.size() covers that.
        if (c.kind == CheckKind::Next) last = first + 1;
        if (c.kind == CheckKind::Same) {
            // previous is set here, because ParseScript puts a positive check before any
            // CHECK-SAME and every earlier positive check either matched or ended the
            // verification.
            first = previous->line;
            last = first + 1;
            from = previous->column;
        }
        std::optional<Position> found;
        std::size_t begin = 0, end = 0;
        // The loop stops at the first line with a match, and Find gives the leftmost match in that
        // line.
        for (std::size_t i = first; i < last && i < trace.size() && !found; ++i) {
            const auto outcome =
                c.pattern.Find(trace[i], i == first ? from : 0, trace[i].size(), begin, end);
            if (outcome == Pattern::Outcome::TooComplex) {
                tooComplex(c, i);
                // Stops at once, since every later check is placed relative to this one's match.
                return failures;
            }
            if (outcome == Pattern::Outcome::Found) found = Position{i, begin};
        }
        if (!found) {
            std::string why;
            if (c.kind == CheckKind::Match) {
                why = "not found after trace line " + std::to_string(first);
            } else if (first >= trace.size()) {
                why = "not found: the trace ends at line " + std::to_string(trace.size());
            } else {
                why = std::string(c.kind == CheckKind::Next ? "not in the next line"
                                                            : "not in the rest of the line") +
                      ", trace line " + std::to_string(first + 1) + ": " + trace[first];
            }
            failures.push_back(where(c) + why);
            // Verification stops at the first failed positive check.
            return failures;
        }
        settleNots(found->line, found->column);
        // For an empty match end equals begin, so a following CHECK-SAME resumes at that same
        // column.
        previous = Position{found->line, std::max(end, begin)};
    }
    // With line equal to trace.size(), the bound on i lets the pending CHECK-NOTs search every
    // remaining line whole.
    settleNots(trace.size(), 0);
    return failures;
}

}  // namespace scenario
