// The arguments of a script line: numbers, names standing for them, reals and on/off.
#include <cerrno>
#include <cstdlib>
#include <map>

#include "core/resource_ids.h"
#include "lib/plondu/dialog_ids.h"
#include "motion/motion_library.h"
#include "platform/joystick.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "tools/scenario/runner_internal.h"

namespace scenario::detail {

namespace {

// The names a number may be written as. The program's identifiers come from its own lists; the
// rest name the platform's and the motion library's constants.
const std::map<std::string, long long>& Names() {
    // Built once, on the first call, by the lambda. Every later call returns the same map, and C++
    // makes that first initialisation happen only once even across threads.
    static const std::map<std::string, long long> names = [] {
        std::map<std::string, long long> n = {
            {"IDOK", IDOK},
            {"IDCANCEL", IDCANCEL},
            {"IDABORT", IDABORT},
            {"IDRETRY", IDRETRY},
            {"IDIGNORE", IDIGNORE},
            {"IDYES", IDYES},
            {"IDNO", IDNO},
            {"WM_CLOSE", WM_CLOSE},
            {"WM_INITDIALOG", WM_INITDIALOG},
            {"WM_COMMAND", WM_COMMAND},
            {"WM_TIMER", WM_TIMER},
            {"WM_USER", WM_USER},
            {"MM_DOZ1MOVE", MM_DOZ1MOVE},
            {"MM_DOZ1BUTTONDOWN", MM_DOZ1BUTTONDOWN},
            {"MM_DOZ1BUTTONUP", MM_DOZ1BUTTONUP},
            {"KTX_ERROR_MESSAGE", KTX_ERROR_MESSAGE},
            {"DOZ_BUTTON1CHG", DOZ_BUTTON1CHG},
            {"DOZ_BUTTON2CHG", DOZ_BUTTON2CHG},
            {"COND_ENABLED", COND_ENABLED},
            {"COND_AT_TARGET", COND_AT_TARGET},
            {"COND_ALERT", COND_ALERT},
            {"ENABLED", COND_ENABLED},
            {"AT_TARGET", COND_AT_TARGET},
            {"ALERT", COND_ALERT},
            {"MODE_POINT", MODE_POINT},
            {"MODE_JOG", MODE_JOG},
            {"EN_CHANGE", EN_CHANGE},
        };
// Each *_IDS list macro calls DOZ_NAME_ID(name, value) once per entry, so every listed identifier
// is added under its own spelling. emplace leaves an existing key alone, so a spelling already in
// the literal list above keeps that entry's value.
#define DOZ_NAME_ID(name, value) n.emplace(#name, name);
        DOZ_MAIN_CONTROL_IDS(DOZ_NAME_ID)
        DOZ_MENU_IDS(DOZ_NAME_ID)
        DOZ_CONFIG_CONTROL_IDS(DOZ_NAME_ID)
        PLD_DIALOG_CONTROL_IDS(DOZ_NAME_ID)
#undef DOZ_NAME_ID
        return n;
    }();
    return names;
}

// One term of a number: a name or a decimal, 0x hexadecimal or 0 octal integer.
long long Term(const std::string& word, const std::string& whole) {
    // A name is looked up before anything is parsed, so a word found in the map never reaches
    // strtoll.
    if (auto it = Names().find(word); it != Names().end()) return it->second;
    // An empty term comes from an empty word or from a '+' at the start, at the end, or doubled,
    // as in "1++2".
    if (word.empty()) throw ScriptError("not a number: '" + whole + "'");
    char* end = nullptr;
    errno = 0;
    // Base 0 lets strtoll choose the base from the prefix: "0x1f" is 31, "017" is 15, and "17" is
    // 17. strtoll also takes leading spaces and a sign, so "-3" is one term.
    const long long value = std::strtoll(word.c_str(), &end, 0);
    // end points at the first character strtoll did not use, so "12abc" fails here. The message
    // quotes the whole word, not only the term that failed.
    if (*end != '\0') throw ScriptError("not a number: '" + whole + "'");
    // errno is cleared just before the call so that an old ERANGE is not read. On overflow,
    // strtoll returns the clamped limit and sets ERANGE.
    if (errno == ERANGE) throw ScriptError("number out of range: '" + whole + "'");
    return value;
}

}  // namespace

// The value is the sum of the '+'-separated terms, checked against the inclusive range [min, max].
// For example, "0x10+3" gives 16 + 3 = 19.
long long Number(const std::string& word, long long min, long long max) {
    long long sum = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t plus = word.find('+', start);
        const std::string term =
            word.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        // Each term is added with an overflow check, so a sum that leaves the range of long long
        // fails here, before the range test. Only the first 40 characters of a long word are
        // quoted.
        if (__builtin_add_overflow(sum, Term(term, word), &sum))
            throw ScriptError("number out of range: '" +
                              (word.size() > 40 ? word.substr(0, 40) + "..." : word) + "'");
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    if (sum < min || sum > max) {
        throw ScriptError("number out of range: " + std::to_string(sum) + " (from " +
                          std::to_string(min) + " to " + std::to_string(max) + ")");
    }
    return sum;
}

// strtod also takes leading spaces, "inf", "nan" and hexadecimal floats.
double Real(const std::string& word) {
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // The empty test is needed because strtod on "" leaves end at the terminating '\0', which
    // would otherwise pass as 0.
    if (word.empty() || *end != '\0') throw ScriptError("not a real number: '" + word + "'");
    return value;
}

bool OnOff(const std::string& word) {
    // Only the exact lower-case words are accepted, so "On" is an error.
    if (word != "on" && word != "off") throw ScriptError("expected on or off, not '" + word + "'");
    return word == "on";
}

}  // namespace scenario::detail
