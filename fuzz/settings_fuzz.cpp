// libFuzzer target over the settings file's reading and writing: the INI text module, the profile
// operations (the headless backend's, which keep files in memory and share the text rules with
// the real backend) and the settings reader, all fed arbitrary file texts. Besides "no crash and
// no sanitizer report", each input checks:
// - setting a key and reading it back gives the value, unless the name or value is one the format
//   cannot hold (see Unwritable), in which case the write is refused and the file unchanged;
// - every other key reads as it did before the write;
// - the profile write and read agree with the INI module, and a 40-character buffer gets the
//   value's first 39 characters;
// - both axis records read from any text, written back and read again, are the same records
//   (real numbers as the file's "%f" text shows them, where that text fits in 39 characters).
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/program_state.h"
#include "lib/initext/ini_text.h"
#include "platform/headless/headless.h"
#include "platform/profile.h"
#include "settings/settings_file.h"

namespace {

constexpr const char* kPath = "/opt/doz/brisko.ini";

constexpr const char* kSections[] = {"X Axis", "Y Axis", "Settings", "General"};
constexpr const char* kKeys[] = {
    "Axis",  "Display", "FastSpeed", "SlowSpeed", "MaxTravel", "MinTravel",    "DeadBand",  "Zero",
    "Range", "Flip",    "XPos",      "YPos",      "AutoInit",  "ControllerID", "Calibrated"};

void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

bool HoldsLineEnd(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Names and values the format cannot hold, as docs/ini-text.md lists them: a line end (CR, LF or
// NUL) anywhere; a section name that is empty or holds ']'; a key that is empty, holds '=',
// starts with '[', ';' or '#', or holds ';' or '#' after a blank (a comment). Blanks at the ends
// of names do not count.
bool Unwritable(std::string_view section, std::string_view key, std::string_view value) {
    section = initext::Trim(section);
    key = initext::Trim(key);
    if (HoldsLineEnd(section) || HoldsLineEnd(key) || HoldsLineEnd(value)) return true;
    if (section.empty() || section.find(']') != std::string_view::npos) return true;
    if (key.empty() || key.find('=') != std::string_view::npos) return true;
    if (key.front() == '[' || key.front() == ';' || key.front() == '#') return true;
    for (std::size_t i = 1; i < key.size(); ++i) {
        if ((key[i] == ';' || key[i] == '#') && (key[i - 1] == ' ' || key[i - 1] == '\t'))
            return true;
    }
    return false;
}

// What every key of the text reads as, by folded section and key name: the first line of the
// key in the sections of that name, in file order (the reading rule, kept apart from Find so
// that each checks the other).
std::map<std::pair<std::string, std::string>, std::string> ValuesOf(std::string_view text) {
    std::map<std::pair<std::string, std::string>, std::string> values;
    std::string section;
    bool named = false;
    for (const initext::Line& line : initext::Split(text)) {
        if (line.kind == initext::LineKind::Section) {
            section = initext::FoldedName(line.name);
            named = true;
        } else if (line.kind == initext::LineKind::BadSection) {
            named = false;
        } else if (line.kind == initext::LineKind::Key && named) {
            values.try_emplace({section, initext::FoldedName(line.name)}, line.value);
        }
    }
    return values;
}

std::string Pick(FuzzedDataProvider& in, const char* const* names, std::size_t count) {
    if (in.ConsumeBool()) return names[in.ConsumeIntegralInRange<std::size_t>(0, count - 1)];
    return in.ConsumeRandomLengthString(24);
}

// The "%f" text of a real, and whether it is short enough to be read back whole.
bool Fits(double value) {
    return FormatReal(value).size() <= 39;
}

void CheckSameRecord(const AxisSettings& a, const AxisSettings& b) {
    Check(a.axis == b.axis && a.display == b.display && a.deadBand == b.deadBand &&
              a.zero == b.zero && a.range == b.range && a.flip == b.flip,
          "an integer field of a record read back differently");
    for (const auto& [x, y] :
         {std::pair{a.fastSpeed, b.fastSpeed}, std::pair{a.slowSpeed, b.slowSpeed},
          std::pair{a.maxTravel, b.maxTravel}, std::pair{a.minTravel, b.minTravel}}) {
        if (Fits(x)) Check(FormatReal(x) == FormatReal(y), "a real field read back differently");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string section = Pick(in, kSections, std::size(kSections));
    const std::string key = Pick(in, kKeys, std::size(kKeys));
    const std::string value = in.ConsumeRandomLengthString(80);
    const auto axisCount = in.ConsumeIntegral<std::int16_t>();
    const std::string text = in.ConsumeRemainingBytesAsString();

    headless::Reset();
    headless::SetFileText(kPath, text);

    // The INI module: set one key, read it back, every other key unchanged.
    const auto written = initext::Set(text, section, key, value);
    Check(written.has_value() != Unwritable(section, key, value),
          "a write was refused although the format can hold it, or the reverse");
    if (written) {
        Check(initext::Find(*written, section, key) == value, "the value did not read back");
        auto before = ValuesOf(text);
        auto after = ValuesOf(*written);
        const std::pair<std::string, std::string> name{initext::FoldedName(section),
                                                       initext::FoldedName(key)};
        Check(after[name] == value, "the reading rule and Find disagree on the written key");
        int compared = 0;
        for (const auto& [k, v] : before) {
            if (++compared > 8) break;
            Check(initext::Find(text, k.first, k.second) == v,
                  "the reading rule and Find disagree");
        }
        before.erase(name);
        after.erase(name);
        Check(before == after, "another key changed");
    }

    // The profile operations over the same text agree with the module.
    const BOOL ok = WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), kPath);
    const bool cutAtNul = value.find('\0') != std::string::npos ||
                          section.find('\0') != std::string::npos ||
                          key.find('\0') != std::string::npos;
    if (!cutAtNul) {
        Check((ok != FALSE) == written.has_value(), "the profile write and the module disagree");
        Check(headless::FileText(kPath) == (written ? *written : text),
              "the profile write left another text than the module's");
        if (written) {
            std::vector<char> buffer(value.size() + 1);
            const DWORD n =
                GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(),
                                         static_cast<DWORD>(buffer.size()), kPath);
            Check(n == value.size() && std::string(buffer.data(), n) == value,
                  "the profile read did not give the value back");
            char cut[40];
            const DWORD m =
                GetPrivateProfileStringA(section.c_str(), key.c_str(), "", cut, sizeof cut, kPath);
            Check(m == std::min<std::size_t>(value.size(), 39) && value.compare(0, m, cut) == 0,
                  "a 40-character buffer did not get the first 39 characters");
        }
    }

    // The settings reader: both records from any text, written back and read again.
    headless::SetFileText(kPath, text);
    AxisSettings x{};
    AxisSettings y{};
    LoadAxisSettings(kPath, "X Axis", x, 1, axisCount);
    LoadAxisSettings(kPath, "Y Axis", y, 2, axisCount);
    Check(x.axis <= axisCount || x.axis == 1, "X Axis above the axis count");
    Check(SaveAxisSettings(kPath, "X Axis", x) && SaveAxisSettings(kPath, "Y Axis", y),
          "a record could not be written");
    AxisSettings x2{};
    AxisSettings y2{};
    LoadAxisSettings(kPath, "X Axis", x2, 1, axisCount);
    LoadAxisSettings(kPath, "Y Axis", y2, 2, axisCount);
    CheckSameRecord(x, x2);
    CheckSameRecord(y, y2);
    return 0;
}
