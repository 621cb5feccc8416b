/*
 * Turns a check's text into a PCRE2 regex and searches trace lines with it under fixed match and
 * depth limits. Literal runs are escaped byte by byte, and each {{...}} section is spliced in as a
 * non-capturing group. Compile builds and compiles the regex and attaches a match context holding
 * the limits; both live in a shared Compiled that frees them when the last Pattern copy goes. Find
 * creates its own match data on each call, so a const Pattern holds no per-search state.
 */
#include "tools/scenario/pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cctype>
#include <cstdio>

namespace scenario {

namespace {

// Generous for any trace line, small enough that a runaway regex ends in well under a second.
constexpr std::uint32_t kMatchLimit = 1'000'000;
constexpr std::uint32_t kDepthLimit = 10'000;

// Every byte but letters and digits as \x{HH}: always literal, whatever the byte.
std::string Literal(const std::string& text) {
    // For example "a.b" becomes "a\x{2E}b", so the dot matches only a dot and never any character.
    std::string out;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            out += c;
        } else {
            // Twelve bytes hold the eight characters of \x{HH} and the terminator.
            char escaped[12];
            std::snprintf(escaped, sizeof escaped, "\\x{%02X}", static_cast<unsigned char>(c));
            out += escaped;
        }
    }
    return out;
}

}  // namespace

// The destructor frees both members, and the PCRE2 free functions accept null, so a Compiled
// dropped partway through Compile, with a member still null, is also released.
struct Pattern::Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    ~Compiled() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

std::optional<Pattern> Pattern::Compile(const std::string& text, std::string& error) {
    if (text.empty()) {
        error = "empty check text";
        return std::nullopt;
    }
    std::string regex;
    std::size_t i = 0;
    // Each turn appends the literal run before the next "{{", then the regex up to its "}}", and
    // resumes after it.
    while (i < text.size()) {
        const std::size_t open = text.find("{{", i);
        if (open == std::string::npos) {
            regex += Literal(text.substr(i));
            break;
        }
        regex += Literal(text.substr(i, open - i));
        std::size_t close = text.find("}}", open + 2);
        // A regex may end in a brace of its own ("{{[0-9]{4}}}"): the last two of a run close it.
        while (close != std::string::npos && close + 2 < text.size() && text[close + 2] == '}')
            ++close;
        // For "{{[0-9]{4}}}", close first lands on 9 and the loop moves it to 10, so the regex
        // taken is text[2, 10), "[0-9]{4}".
        if (close == std::string::npos) {
            error = "'{{' without '}}' at column " + std::to_string(open + 1);
            return std::nullopt;
        }
        if (close == open + 2) {
            error = "empty regex '{{}}' at column " + std::to_string(open + 1);
            return std::nullopt;
        }
        // The (?:...) group keeps an alternation such as a|b inside its own section instead of
        // splitting the whole pattern.
        regex += "(?:" + text.substr(open + 2, close - open - 2) + ")";
        i = close + 2;
    }
    // Made before compiling so that every early return below frees whatever was already built.
    auto compiled = std::make_shared<Compiled>();
    int code = 0;
    PCRE2_SIZE offset = 0;
    // The explicit length lets the regex hold any byte, and with options 0 no UTF mode is set, so
    // matching is byte by byte.
    compiled->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(regex.data()), regex.size(), 0,
                                   &code, &offset, nullptr);
    if (!compiled->code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(code, message, sizeof message);
        error = "bad regex in '" + text + "': " + reinterpret_cast<const char*>(message);
        return std::nullopt;
    }
    compiled->context = pcre2_match_context_create(nullptr);
    if (!compiled->context) {
        error = "out of memory";
        return std::nullopt;
    }
    // Find passes this context to every match; going past either limit gives an error code that
    // Find reports as TooComplex.
    pcre2_set_match_limit(compiled->context, kMatchLimit);
    pcre2_set_depth_limit(compiled->context, kDepthLimit);
    Pattern pattern;
    pattern.text_ = text;
    pattern.compiled_ = std::move(compiled);
    return pattern;
}

Pattern::Outcome Pattern::Find(const std::string& subject, std::size_t from, std::size_t to,
                               std::size_t& begin, std::size_t& end) const {
    // When from is past to, the range is inverted and counts as NotFound; from equal to to is
    // still searched, so an empty match is possible.
    if (to > subject.size()) to = subject.size();
    if (from > to) return Outcome::NotFound;
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(compiled_->code, nullptr);
    if (!data) return Outcome::TooComplex;
    // Passing to as the subject length hides the bytes after it, so no match runs past the range;
    // from is only the start offset.
    const int rc = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), to,
                               from, 0, data, compiled_->context);
    Outcome outcome = Outcome::NotFound;
    if (rc >= 0) {
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        begin = ovector[0];
        end = ovector[1];
        outcome = Outcome::Found;
    } else if (rc != PCRE2_ERROR_NOMATCH) {
        outcome = Outcome::TooComplex;
    }
    pcre2_match_data_free(data);
    return outcome;
}

}  // namespace scenario
