#include "tools/scenario/script.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace scenario {

namespace {

bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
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
                        if (i + 2 > line.size() ||
                            !std::isxdigit(static_cast<unsigned char>(line[i])) ||
                            !std::isxdigit(static_cast<unsigned char>(line[i + 1]))) {
                            error = "bad \\x escape";
                            return false;
                        }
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
    return "CHECK:";
}

std::optional<Script> ParseScript(const std::string& path, const std::string& text,
                                  std::string& error) {
    Script script;
    script.path = path;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    bool matched = false;  // a positive check came before: CHECK-NEXT and CHECK-SAME follow one
    auto fail = [&](const std::string& what) {
        error = path + ":" + std::to_string(number) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string trimmed = Trim(raw);
        if (trimmed.rfind('#', 0) == 0) {
            const std::string body = Trim(trimmed.substr(1));
            if (body.rfind("CHECK", 0) != 0) continue;  // an ordinary comment
            std::size_t end = 0;
            while (end < body.size() && !std::isspace(static_cast<unsigned char>(body[end]))) {
                ++end;
                if (body[end - 1] == ':') break;
            }
            const std::string directive = body.substr(0, end);
            static constexpr CheckKind kinds[] = {CheckKind::Match, CheckKind::Next,
                                                  CheckKind::Same, CheckKind::Not};
            const CheckKind* kind = nullptr;
            for (const CheckKind& k : kinds) {
                if (directive == DirectiveOf(k)) kind = &k;
            }
            if (!kind) return fail("unknown directive '" + directive + "'");
            if ((*kind == CheckKind::Next || *kind == CheckKind::Same) && !matched) {
                return fail(std::string(DirectiveOf(*kind)) + " without a CHECK: before it");
            }
            if (*kind != CheckKind::Not) matched = true;
            std::string what;
            auto pattern = Pattern::Compile(Trim(body.substr(end)), what);
            if (!pattern) return fail(std::string(DirectiveOf(*kind)) + " " + what);
            script.checks.push_back({number, *kind, std::move(*pattern)});
            continue;
        }
        Line line;
        line.number = number;
        line.indented = !raw.empty() && std::isspace(static_cast<unsigned char>(raw[0]));
        std::string what;
        if (!SplitWords(raw, line.words, what)) return fail(what);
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
    if (script.checks.empty()) {
        failures.push_back(script.path +
                           ": no CHECK lines: a checked script must say what it expects");
        return failures;
    }
    std::optional<Position> previous;  // none before the first match: the trace's start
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
                    break;
                }
                if (outcome == Pattern::Outcome::Found) {
                    failures.push_back(where(*n) + "found at trace line " + std::to_string(i + 1) +
                                       ": " + trace[i]);
                    break;
                }
            }
        }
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
        if (c.kind == CheckKind::Next) last = first + 1;
        if (c.kind == CheckKind::Same) {
            first = previous->line;
            last = first + 1;
            from = previous->column;
        }
        std::optional<Position> found;
        std::size_t begin = 0, end = 0;
        for (std::size_t i = first; i < last && i < trace.size() && !found; ++i) {
            const auto outcome =
                c.pattern.Find(trace[i], i == first ? from : 0, trace[i].size(), begin, end);
            if (outcome == Pattern::Outcome::TooComplex) {
                tooComplex(c, i);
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
            return failures;
        }
        settleNots(found->line, found->column);
        previous = Position{found->line, std::max(end, begin)};
    }
    settleNots(trace.size(), 0);
    return failures;
}

}  // namespace scenario
