#include "tools/scenario/script.h"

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

std::optional<Script> ParseScript(const std::string& path, const std::string& text,
                                  std::string& error) {
    Script script;
    script.path = path;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string trimmed = Trim(raw);
        if (trimmed.rfind('#', 0) == 0) {
            const std::string body = Trim(trimmed.substr(1));
            static const std::pair<const char*, CheckKind> kinds[] = {
                {"CHECK-NEXT:", CheckKind::Next},
                {"CHECK-NOT:", CheckKind::Not},
                {"CHECK:", CheckKind::Match},
            };
            for (const auto& [prefix, kind] : kinds) {
                const std::string p = prefix;
                if (body.rfind(p, 0) == 0) {
                    const std::string wanted = Trim(body.substr(p.size()));
                    if (wanted.empty()) {
                        error = path + ":" + std::to_string(number) + ": empty " + p;
                        return std::nullopt;
                    }
                    script.checks.push_back({number, kind, wanted});
                    break;
                }
            }
            continue;
        }
        Line line;
        line.number = number;
        line.indented = !raw.empty() && std::isspace(static_cast<unsigned char>(raw[0]));
        std::string what;
        if (!SplitWords(raw, line.words, what)) {
            error = path + ":" + std::to_string(number) + ": " + what;
            return std::nullopt;
        }
        if (!line.words.empty()) script.lines.push_back(std::move(line));
    }
    return script;
}

std::vector<std::string> VerifyChecks(const Script& script, const std::vector<std::string>& trace) {
    std::vector<std::string> failures;
    std::size_t next = 0;  // first trace line not yet consumed
    std::vector<const Check*> pendingNots;
    auto where = [&](const Check& c) {
        return script.path + ":" + std::to_string(c.number) + ": ";
    };
    auto settleNots = [&](std::size_t end) {
        for (const Check* n : pendingNots) {
            for (std::size_t i = next; i < end && i < trace.size(); ++i) {
                if (trace[i].find(n->text) != std::string::npos) {
                    failures.push_back(where(*n) + "CHECK-NOT: \"" + n->text +
                                       "\" found at trace line " + std::to_string(i + 1) + ": " +
                                       trace[i]);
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
        if (c.kind == CheckKind::Next) {
            settleNots(next);
            if (next >= trace.size() || trace[next].find(c.text) == std::string::npos) {
                failures.push_back(
                    where(c) + "CHECK-NEXT: \"" + c.text + "\" is not the next line" +
                    (next < trace.size() ? ", which is: " + trace[next] : " (end of trace)"));
                return failures;
            }
            ++next;
            continue;
        }
        std::size_t found = next;
        while (found < trace.size() && trace[found].find(c.text) == std::string::npos) ++found;
        if (found >= trace.size()) {
            settleNots(trace.size());
            failures.push_back(where(c) + "CHECK: \"" + c.text + "\" not found after trace line " +
                               std::to_string(next));
            return failures;
        }
        settleNots(found);
        next = found + 1;
    }
    settleNots(trace.size());
    return failures;
}

}  // namespace scenario
