/*
 * Reads INI text line by line and writes single keys back into it. Split cuts the text into Lines
 * whose kind, name and value Classify sets as views into the text, Keys folds them into a map by
 * lower-cased section and key, and Set splices new lines into the original text. Set builds its
 * section and key lines first and accepts one only when ClassifyText reads it back as the same
 * name and value.
 */
#include "lib/initext/ini_text.h"

namespace initext {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsCommentMark(char c) {
    return c == ';' || c == '#';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where a comment starts in `s`, a ';' or '#' after a blank; npos when there is none.
std::size_t CommentStart(std::string_view s) {
    // The scan starts at 1 because a mark needs a blank before it: a mark at the very start is a
    // whole-line comment for Classify, and "a;b" keeps its ';'.
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (IsCommentMark(s[i]) && IsBlank(s[i - 1])) return i;
    }
    return std::string_view::npos;
}

// Whether `rest` (what follows a closing bracket or quote) is nothing or a comment.
bool NothingOrComment(std::string_view rest) {
    if (rest.empty()) return true;
    const std::string_view trimmed = Trim(rest);
    // The first byte of `rest` must itself be a blank: "] ;x" passes, "];x" and "]x" fail.
    return trimmed.empty() || (IsBlank(rest.front()) && IsCommentMark(trimmed.front()));
}

// The value of a key line from what follows its '='.
std::string_view ValueOf(std::string_view rest) {
    const std::string_view trimmed = Trim(rest);
    if (trimmed.size() >= 2 && trimmed.front() == '"') {
        // rfind takes the last quote, so "a"b" gives a"b; with one quote only, close is 0 and the
        // value is read unquoted, quote and all; `"a" b` also falls back, keeping its quotes.
        const std::size_t close = trimmed.rfind('"');
        if (close > 0 && NothingOrComment(trimmed.substr(close + 1)))
            return trimmed.substr(1, close - 1);
    }
    return Trim(rest.substr(0, CommentStart(rest)));
}

void Classify(Line& line) {
    const std::string_view t = Trim(line.text);
    if (t.empty()) {
        line.kind = LineKind::Blank;
    } else if (IsCommentMark(t.front())) {
        line.kind = LineKind::Comment;
    } else if (t.front() == '[') {
        // The first ']' closes the name, so "[a]b]" is a BadSection; SectionLine's read-back
        // refuses such names.
        const std::size_t close = t.find(']');
        if (close != std::string_view::npos && NothingOrComment(t.substr(close + 1))) {
            line.kind = LineKind::Section;
            line.name = Trim(t.substr(1, close - 1));
        } else {
            line.kind = LineKind::BadSection;
        }
    } else {
        // Without '=' the key is the empty substr(0, 0), so such a line is Bad.
        const std::size_t equals = t.find('=');
        const std::string_view key =
            Trim(t.substr(0, equals == std::string_view::npos ? 0 : equals));
        // A key holding a comment means the '=' is inside the comment.
        if (key.empty() || CommentStart(key) != std::string_view::npos) {
            line.kind = LineKind::Bad;
        } else {
            line.kind = LineKind::Key;
            line.name = key;
            line.value = ValueOf(t.substr(equals + 1));
        }
    }
}

Line ClassifyText(std::string_view text) {
    Line line;
    line.text = text;
    Classify(line);
    return line;
}

bool HoldsLineEnd(std::string_view s) {
    // The length 3 keeps the NUL in the view; the literal alone would end before it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The line "key=value" that reads back as `key` and `value`, or nothing.
std::optional<std::string> KeyLine(std::string_view key, std::string_view value) {
    key = Trim(key);
    if (HoldsLineEnd(key) || HoldsLineEnd(value)) return std::nullopt;
    // The plain form is tried first, the quoted one only when it fails: the value "q" in quotes
    // would lose them plainly, so the line becomes k=""q"", and the last-quote rule reads back "q"
    // with its quotes.
    for (const std::string& candidate : {std::string(key) + "=" + std::string(value),
                                         std::string(key) + "=\"" + std::string(value) + "\""}) {
        const Line line = ClassifyText(candidate);
        // A key holding '=' or a comment start reads back with another name or kind, so both
        // candidates fail.
        if (line.kind == LineKind::Key && line.name == key && line.value == value) return candidate;
    }
    return std::nullopt;
}

// The line "[section]" that reads back as `section`, or nothing.
std::optional<std::string> SectionLine(std::string_view section) {
    section = Trim(section);
    if (section.empty() || HoldsLineEnd(section)) return std::nullopt;
    const std::string candidate = "[" + std::string(section) + "]";
    const Line line = ClassifyText(candidate);
    if (line.kind != LineKind::Section || line.name != section) return std::nullopt;
    return candidate;
}

}  // namespace

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    a = Trim(a);
    b = Trim(b);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

std::string FoldedName(std::string_view name) {
    std::string folded(Trim(name));
    for (char& c : folded) c = Lower(c);
    return folded;
}

std::vector<Line> Split(std::string_view text) {
    std::vector<Line> lines;
    // Offsets still count from the start of `text`, mark included, so Set can splice by begin, end
    // and next.
    std::size_t pos = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    int number = 0;
    while (pos < text.size()) {
        Line line;
        line.number = ++number;
        line.begin = pos;
        line.end = text.find_first_of("\r\n", pos);
        if (line.end == std::string_view::npos) line.end = text.size();
        line.next = line.end;
        if (line.next < text.size()) {
            // CR LF is one line end of two bytes; a CR not followed by LF is a line end alone.
            const bool crlf = text[line.next] == '\r' && line.next + 1 < text.size() &&
                              text[line.next + 1] == '\n';
            line.next += crlf ? 2 : 1;
        }
        const std::string_view raw = text.substr(line.begin, line.end - line.begin);
        // A NUL shortens only `text`; end and next still span the whole line.
        line.text = raw.substr(0, raw.find('\0'));
        Classify(line);
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

Keys::Keys(std::string_view text) {
    std::optional<std::string> section;  // none above the first section and after a damaged one
    for (const Line& line : Split(text)) {
        if (line.kind == LineKind::Section) {
            section = FoldedName(line.name);
        } else if (line.kind == LineKind::BadSection) {
            section.reset();
        } else if (section && line.kind == LineKind::Key) {
            // try_emplace leaves an existing entry alone, so the first line of a key counts,
            // across all sections of that name.
            values_.try_emplace({*section, FoldedName(line.name)}, line.value);
        }
    }
}

std::optional<std::string> Keys::Find(std::string_view section, std::string_view key) const {
    // Both names are folded as in the constructor, so lookups match as SameName does.
    const auto found = values_.find({FoldedName(section), FoldedName(key)});
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> Find(std::string_view text, std::string_view section,
                                std::string_view key) {
    return Keys(text).Find(section, key);
}

std::optional<std::string> Set(std::string_view text, std::string_view section,
                               std::string_view key, std::string_view value) {
    const auto header = SectionLine(section);
    const auto entry = KeyLine(key, value);
    if (!header || !entry) return std::nullopt;

    const std::vector<Line> lines = Split(text);
    // The first line that has a line end sets the one used for added lines: "a=1\r\nb=2\n" gives
    // CR LF.
    std::string_view lineEnd = "\n";
    for (const Line& line : lines) {
        if (line.next > line.end) {
            lineEnd = text.substr(line.end, line.next - line.end);
            break;
        }
    }

    bool inSection = false;
    const Line* lastOfSection = nullptr;  // of the first section of that name
    // After the first section of that name closes, later ones may still hold the key to replace
    // but no longer move the insertion point; lastOfSection starts at the header so a key added to
    // an empty section follows it.
    bool firstSectionDone = false;
    for (const Line& line : lines) {
        if (line.kind == LineKind::Section || line.kind == LineKind::BadSection) {
            if (inSection) firstSectionDone = true;
            inSection = line.kind == LineKind::Section && SameName(line.name, section);
            if (inSection && !firstSectionDone) lastOfSection = &line;
        } else if (inSection && line.kind == LineKind::Key && SameName(line.name, key)) {
            // The key's line takes the new text and keeps its line end.
            return std::string(text.substr(0, line.begin)) + *entry +
                   std::string(text.substr(line.end));
        } else if (inSection && !firstSectionDone && line.kind != LineKind::Blank) {
            // Blank lines are skipped, so a new key goes before the section's trailing blank
            // lines; comments and Bad lines count.
            lastOfSection = &line;
        }
    }

    std::string result(text);
    if (lastOfSection != nullptr) {
        const std::size_t at = lastOfSection->next;
        // "[s]\na=1" has next equal to end at its last line, so the result is "[s]\na=1\nk=v\n".
        if (at == lastOfSection->end) {  // the file's last line, without a line end
            return result + std::string(lineEnd) + *entry + std::string(lineEnd);
        }
        return result.insert(at, *entry + std::string(lineEnd));
    }
    if (!lines.empty()) {
        const Line& last = lines.back();
        // The first append ends an unended last line, the second adds the separating blank line
        // unless the last line is already blank: "a=1" gives "a=1\n\n[s]\nk=v\n", and an empty
        // text gives "[s]\nk=v\n".
        if (last.next == last.end) result += lineEnd;
        if (last.kind != LineKind::Blank) result += lineEnd;
    }
    return result + *header + std::string(lineEnd) + *entry + std::string(lineEnd);
}

}  // namespace initext
