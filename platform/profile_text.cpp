#include "platform/profile_text.h"

#include <cctype>
#include <cstdint>
#include <vector>

namespace profile_text {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    a = Trim(a);
    b = Trim(b);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// "[name]" gives name; anything else nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return line.substr(1, close - 1);
}

bool KeyLine(std::string_view line, std::string_view key, std::string_view* value) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';') return false;
    const auto eq = trimmed.find('=');
    if (eq == std::string_view::npos || !SameName(trimmed.substr(0, eq), key)) return false;
    if (value) *value = Trim(trimmed.substr(eq + 1));
    return true;
}

}  // namespace

std::optional<std::string> Find(std::string_view text, std::string_view section,
                                std::string_view key) {
    bool inSection = false;
    for (std::string_view line : Lines(text)) {
        if (auto name = SectionName(line)) {
            inSection = SameName(*name, section);
            continue;
        }
        std::string_view value;
        if (inSection && KeyLine(line, key, &value)) {
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            return std::string(value);
        }
    }
    return std::nullopt;
}

unsigned ParseInt(std::string_view value) {
    value = Trim(value);
    bool negative = false;
    if (!value.empty() && (value.front() == '-' || value.front() == '+')) {
        negative = value.front() == '-';
        value.remove_prefix(1);
    }
    std::int64_t magnitude = 0;
    for (char c : value) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 2147483648LL) magnitude = 2147483648LL;  // held at the range's end
    }
    std::int64_t v = negative ? -magnitude : magnitude;
    if (v > 2147483647LL) v = 2147483647LL;
    return static_cast<unsigned>(static_cast<std::int32_t>(v));
}

std::string Set(std::string_view text, std::string_view section, std::string_view key,
                std::string_view value) {
    const std::vector<std::string_view> lines = Lines(text);
    const std::string entry = std::string(Trim(key)) + "=" + std::string(value);
    std::vector<std::string> out;
    bool inSection = false;
    bool done = false;
    std::size_t lastOfSection = 0;  // where a new key of the section goes (index in out)
    bool sectionFound = false;
    for (std::string_view line : lines) {
        if (auto name = SectionName(line)) {
            if (inSection && !done) {
                out.insert(out.begin() + static_cast<std::ptrdiff_t>(lastOfSection), entry);
                done = true;
            }
            inSection = !done && SameName(*name, section);
            if (inSection) sectionFound = true;
            out.emplace_back(line);
            lastOfSection = out.size();
            continue;
        }
        if (inSection && !done && KeyLine(line, key, nullptr)) {
            out.push_back(entry);
            done = true;
            continue;
        }
        out.emplace_back(line);
        // A new key goes after the section's last non-blank line.
        if (inSection && !Trim(line).empty()) lastOfSection = out.size();
    }
    if (inSection && !done) {
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(lastOfSection), entry);
        done = true;
    }
    if (!sectionFound) {
        if (!out.empty() && !Trim(out.back()).empty()) out.emplace_back();
        out.push_back("[" + std::string(Trim(section)) + "]");
        out.push_back(entry);
    }
    std::string result;
    for (const std::string& line : out) result += line + "\n";
    return result;
}

}  // namespace profile_text
