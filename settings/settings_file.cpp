#include "settings/settings_file.h"

#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/auto_init_mark.h"
#include "core/program_file.h"
#include "core/resource_ids.h"
#include "motion/dialog_library.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/window.h"

namespace {

constexpr const char* kFileName = "brisko.ini";
constexpr DWORD kTextSize = 40;  // text values count at most 39 characters

constexpr const char* kSettings = "Settings";
constexpr const char* kGeneral = "General";

// Numbers are read as strtod and strtol read them in the C locale, whatever the process locale
// or the C runtime: from_chars knows no locale, and does the same on every system (Windows'
// runtime reads an over-long number as 0).

bool IsCBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Drops a leading '+' or '-'; true when it was '-'.
bool TakeSign(std::string_view& text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    return negative;
}

// Drops the leading blanks and a sign; true when the sign was '-'.
bool TakeBlanksAndSign(std::string_view& text) {
    while (!text.empty() && IsCBlank(text.front())) text.remove_prefix(1);
    return TakeSign(text);
}

// For a number that from_chars found beyond a double's range: true when too large, false when too
// small. The sign of its order of magnitude (in the exponent's base) tells, and the order need
// only be rough: a number is out of range only some hundreds of orders away from 1.
bool TooLarge(std::string_view number, bool hex) {
    const auto isDigit = [hex](char c) {
        return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : c >= '0' && c <= '9';
    };
    const long long digitOrder = hex ? 4 : 1;  // a hex digit is four binary orders
    long long order = 0;
    bool point = false;
    bool significant = false;
    std::size_t i = 0;
    for (; i < number.size() && (isDigit(number[i]) || number[i] == '.'); ++i) {
        if (number[i] == '.') {
            point = true;
        } else if (!significant && number[i] != '0') {
            significant = true;
        } else if (!significant && point) {
            order -= digitOrder;  // a zero between the point and the first significant digit
        } else if (significant && !point) {
            order += digitOrder;
        }
    }
    if (i + 1 < number.size()) {
        std::string_view exponentText = number.substr(i + 1);  // after the 'e' or the 'p'
        const bool negative = TakeSign(exponentText);
        unsigned long long value = 0;
        const auto r =
            std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), value);
        constexpr long long kHeld = LLONG_MAX / 4;  // far beyond any range, with room to add
        const long long exponent =
            r.ec != std::errc() || value > static_cast<unsigned long long>(kHeld)
                ? kHeld
                : static_cast<long long>(value);
        order += negative ? -exponent : exponent;
    }
    return order >= 0;
}

bool HasPath(const char* path) {
    return path != nullptr && path[0] != '\0';
}

// With no path, reads give the default without asking the platform.
UINT ReadInt(const char* section, const char* key, int defaultValue, const char* path) {
    if (!HasPath(path)) return static_cast<UINT>(defaultValue);
    return GetPrivateProfileIntA(section, key, defaultValue, path);
}

std::array<char, kTextSize> ReadText(const char* section, const char* key, const char* defaultText,
                                     const char* path) {
    std::array<char, kTextSize> buffer{};
    if (!HasPath(path)) {
        std::snprintf(buffer.data(), buffer.size(), "%s", defaultText);
    } else {
        GetPrivateProfileStringA(section, key, defaultText, buffer.data(), kTextSize, path);
    }
    return buffer;
}

bool Write(const char* section, const char* key, const std::string& value, const char* path) {
    if (!HasPath(path)) return false;
    return WritePrivateProfileStringA(section, key, value.c_str(), path) != FALSE;
}

// The low 16 bits of an integer read, taken as signed.
std::int16_t Low16(UINT value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}

std::string FormatInt(long value) {
    return std::to_string(value);
}

}  // namespace

std::string SettingsPathFor(const std::string& programFile) {
    std::string path = FolderOf(programFile) + kFileName;
    if (path.size() + 1 > static_cast<std::size_t>(kIniPathSize)) return std::string();
    return path;
}

void ComposeIniPath() {
    const std::string program = ProgramFilePath();
    const std::string beside = program.empty() ? std::string() : SettingsPathFor(program);
    std::snprintf(gState.iniPath, sizeof gState.iniPath, "%s", beside.c_str());
    // An installed program's folder belongs to the system: each user then keeps a copy of their
    // own, started from the file beside the program (when there is one) the first time.
    if (beside.empty() || dozProfileFolderWritable(beside.c_str())) return;
    std::array<char, kIniPathSize> own{};
    if (dozUserProfilePath(kFileName, own.data(), static_cast<DWORD>(own.size())) == 0) return;
    CopyFileA(beside.c_str(), own.data(), TRUE);
    std::snprintf(gState.iniPath, sizeof gState.iniPath, "%s", own.data());
}

std::string FormatReal(double value) {
    // Large enough for "%f" of any double (309 integer digits, sign, point, six decimals).
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, 6);
    return std::string(buffer.data(), result.ptr);
}

double ParseReal(const char* text) {
    std::string_view rest = text;
    const bool negative = TakeBlanksAndSign(rest);
    // from_chars takes a '-' of its own, where strtod allows one sign only.
    if (!rest.empty() && rest.front() == '-') return 0.0;
    const char* last = rest.data() + rest.size();
    double value = 0;
    bool hex = false;
    std::from_chars_result r{};
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X') && rest[2] != '-') {
        r = std::from_chars(rest.data() + 2, last, value, std::chars_format::hex);
        hex = r.ec != std::errc::invalid_argument;
    }
    if (!hex) r = std::from_chars(rest.data(), last, value);  // "0x" alone reads as 0
    const char* first = hex ? rest.data() + 2 : rest.data();
    const std::string_view number(first, static_cast<std::size_t>(r.ptr - first));
    if (r.ec == std::errc::result_out_of_range) {
        value = TooLarge(number, hex) ? HUGE_VAL : 0.0;
    } else if (r.ec != std::errc()) {
        value = 0;
    }
    return negative ? -value : value;
}

std::int32_t ParseLong(const char* text) {
    std::string_view rest = text;
    const bool negative = TakeBlanksAndSign(rest);
    unsigned long long magnitude = 0;
    const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), magnitude);
    if (r.ec == std::errc::result_out_of_range) magnitude = ULLONG_MAX;
    // Held to the stored field's signed 32-bit range, as strtol's long would be after it.
    if (negative) {
        return magnitude >= 0x80000000ull ? INT32_MIN : -static_cast<std::int32_t>(magnitude);
    }
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(magnitude);
}

void LoadAxisSettings(const char* path, const char* section, AxisSettings& record,
                      std::int16_t defaultAxis, std::int16_t axisCount) {
    record.axis = Low16(ReadInt(section, "Axis", defaultAxis, path));
    // Axis numbers start at 1: 0 or below (the file's 0, -1, 65535 or 65536) is no axis, and
    // would have every command fail, tick after tick.
    if (record.axis > axisCount || record.axis < 1) record.axis = defaultAxis;
    record.display = Low16(ReadInt(section, "Display", 0, path));
    record.fastSpeed = ParseReal(ReadText(section, "FastSpeed", "500000.0", path).data());
    record.slowSpeed = ParseReal(ReadText(section, "SlowSpeed", "25000.0", path).data());
    record.maxTravel = ParseReal(ReadText(section, "MaxTravel", "10000", path).data());
    record.minTravel = ParseReal(ReadText(section, "MinTravel", "-10000", path).data());
    record.deadBand = Low16(ReadInt(section, "DeadBand", 2048, path));
    record.zero = ParseLong(ReadText(section, "Zero", "0", path).data());
    record.range = ParseLong(ReadText(section, "Range", "32768", path).data());
    record.flip = static_cast<std::int32_t>(ReadInt(section, "Flip", defaultAxis - 1, path));
}

bool SaveAxisSettings(const char* path, const char* section, const AxisSettings& record) {
    bool written = true;
    written &= Write(section, "Axis", FormatInt(record.axis), path);
    written &= Write(section, "Display", FormatInt(record.display), path);
    written &= Write(section, "FastSpeed", FormatReal(record.fastSpeed), path);
    written &= Write(section, "SlowSpeed", FormatReal(record.slowSpeed), path);
    written &= Write(section, "MaxTravel", FormatReal(record.maxTravel), path);
    written &= Write(section, "MinTravel", FormatReal(record.minTravel), path);
    written &= Write(section, "DeadBand", FormatInt(record.deadBand), path);
    written &= Write(section, "Zero", FormatInt(record.zero), path);
    written &= Write(section, "Range", FormatInt(record.range), path);
    written &= Write(section, "Flip", FormatInt(record.flip), path);
    return written;
}

bool SaveWindowSettings(HWND window) {
    const char* path = gState.iniPath;
    bool written = true;
    RECT rect{};
    if (!IsIconic(window) && GetWindowRect(window, &rect)) {
        written &= Write(kSettings, "XPos", FormatInt(rect.left), path);
        written &= Write(kSettings, "YPos", FormatInt(rect.top), path);
    }
    written &= Write(kSettings, "ControllerID", FormatInt(gState.controllerId), path);
    if (AutoInitTicked(window)) {
        written &= Write(kSettings, "AutoInit", "1", path);
        PldSaveAllAxes(gState.hController, 0, 0, 0);
    } else {
        written &= Write(kSettings, "AutoInit", "0", path);
    }
    return written;
}

bool ClaimSettingsFile(HWND window) {
    const char* path = gState.iniPath;
    if (!HasPath(path)) return true;
    if (!dozLockProfile(path)) {
        const std::string text = std::string("Another Doz is running with the settings file\n") +
                                 path +
                                 ".\nTwo would write over each other's settings.\n\n"
                                 "Press OK to exit this application.";
        MessageBoxA(window, text.c_str(), kProgramCaption, MB_ICONWARNING | MB_OK);
        return false;
    }
    if (dozProfileTooLarge(path)) {
        const std::string text = std::string("The settings file\n") + path +
                                 "\nis too large to be read. The default settings are used,\n"
                                 "and the file is left as it is.";
        MessageBoxA(window, text.c_str(), kProgramCaption, MB_ICONWARNING | MB_OK);
    }
    return true;
}

void ReleaseSettingsFile() {
    if (HasPath(gState.iniPath)) dozUnlockProfile(gState.iniPath);
}

void RestoreWindowPosition(HWND window) {
    const auto x = static_cast<int>(ReadInt(kSettings, "XPos", 100, gState.iniPath));
    const auto y = static_cast<int>(ReadInt(kSettings, "YPos", 100, gState.iniPath));
    SetWindowPos(window, HWND_NOTOPMOST, x, y, 0, 0, SWP_NOSIZE);
}

void RestoreAutoInit(HWND window) {
    const UINT autoInit = ReadInt(kSettings, "AutoInit", 0, gState.iniPath);
    SetAutoInitTick(window, autoInit != 0);
}

void RestoreControllerId() {
    gState.controllerId = Low16(ReadInt(kSettings, "ControllerID", 0, gState.iniPath));
}

void LoadBothAxes(std::int16_t axisCount) {
    LoadAxisSettings(gState.iniPath, "X Axis", gState.xAxis, 1, axisCount);
    LoadAxisSettings(gState.iniPath, "Y Axis", gState.yAxis, 2, axisCount);
}

bool StoredCalibrated() {
    return ReadInt(kGeneral, "Calibrated", 0, gState.iniPath) != 0;
}

bool MarkCalibrated() {
    // The zero and range the mark vouches for go first: a run that ends in any way after this
    // leaves a file whose "calibrated" stands for what it holds.
    bool written = true;
    for (const auto& [section, record] :
         {std::pair{"X Axis", &gState.xAxis}, std::pair{"Y Axis", &gState.yAxis}}) {
        written &= Write(section, "Zero", FormatInt(record->zero), gState.iniPath);
        written &= Write(section, "Range", FormatInt(record->range), gState.iniPath);
    }
    return Write(kGeneral, "Calibrated", "1", gState.iniPath) && written;
}
