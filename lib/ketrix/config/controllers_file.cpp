/*
 * Turns the controllers file into the list of controller setups a library installs, and keeps the
 * path and problem text of the last read for the C calls at the end. ReadControllersFile picks the
 * path; LoadControllers starts from the two built-in controllers and, when the file exists and can
 * be read, hands its text to ParseControllers. ParseControllers gathers one Declaration per
 * controller number, line by line, and Build then checks each one as a whole and turns it into a
 * ControllerSetup. Declared controllers replace built-ins of the same number, and the result comes
 * out in rising number order. A controller with a refused value, or one that fails the whole
 * check, is left out rather than built from defaults.
 */
#include "lib/ketrix/config/controllers_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

#include <cctype>
#include <cmath>
#include <cstdio>

#include "lib/initext/controller_sections.h"
#include "lib/initext/ini_text.h"
#include "lib/initext/user_config.h"
#include "lib/ketrix/config/configuration.h"

namespace ketrix {

namespace {

// Beyond this many problems the rest are only counted: a wrong file type should not flood.
constexpr int kMaxDiagnostics = 20;
// Upper bound for read_delay_ms; a larger value refuses the whole controller.
constexpr std::uint32_t kMaxReadDelayMs = 10000;
// The most controllers a library installs: the count must fit KtxApi::ControllerCount's 16-bit
// result, and every installed controller can then be open under its own handle.
constexpr std::size_t kMaxControllers = INT16_MAX;

// Set by KetrixSetConfigurationPath; empty means the user config default.
std::string g_configOverride;
// Path of the last read, or the path KetrixConfigurationPath computed before any read.
std::string g_configPath;
// Cleared and rebuilt by each ReadControllersFile; both KetrixConfigurationDiagnostics and
// ConfigurationProblems read it.
std::string g_configDiagnostics;

bool ValidParameters(const KtxAxisParameters& p) {
    return KetrixValidAxisParameters(&p) != 0;
}

// A word the text protocol can carry: not empty, no blanks or control characters.
bool ProtocolWord(std::string_view text) {
    if (text.empty()) return false;
    // Rejects every byte at or below space (blanks and control characters) and DEL; bytes above
    // 0x7f pass.
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
}

// "X" or "x" (an axis letter LinuxCNC knows), or a joint number 0 to 8: the upper-case name, or
// nothing.
std::optional<std::string> AxisName(std::string_view word) {
    if (word.size() == 1) {
        // Upper-casing makes "x" and "X" both give "X"; toupper leaves digits as they are, and "9"
        // fails both tests below.
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        if (std::string_view("XYZABCUVW").find(c) != std::string_view::npos)
            return std::string(1, c);
        if (c >= '0' && c <= '8') return std::string(1, c);
    }
    return std::nullopt;
}

// The blank-separated words of a value.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    // Runs of spaces and tabs separate words, and leading or trailing blanks add no empty words,
    // so "  X  Y " gives X and Y.
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        const std::size_t start = at;
        while (at < text.size() && text[at] != ' ' && text[at] != '\t') ++at;
        if (at > start) words.push_back(text.substr(start, at - start));
    }
    return words;
}

// The index of the axis parameter a key names, or -1.
int FindParameterKey(std::string_view key) {
    for (int i = 0; i < KTX_AXIS_PARAMETER_COUNT; ++i) {
        // The index found here is the one KetrixAxisParameterField takes in Build.
        if (initext::SameName(key, KetrixAxisParameterName(i))) return i;
    }
    return -1;
}

// What the file says about one controller, before it is checked as a whole.
struct Declaration {
    // Line of the first header for this controller; problems with the whole controller are
    // reported there.
    int firstLine = 0;
    std::optional<std::string> model;
    std::optional<long> axes;
    std::optional<long> readDelayMs;
    std::optional<long> openError;
    std::optional<Driver> driver;
    LinuxCncSetup linuxcnc;
    // The first line of a key that only a LinuxCNC controller takes, for the report.
    std::optional<std::pair<int, std::string>> linuxcncKey;
    bool broken = false;  // a value could not be taken: the controller is not installed
    // Pairs of parameter index and value from the controller's own section; Build applies them to
    // every axis before any per-axis value.
    std::vector<std::pair<int, double>> common;                   // in file order
    // Keyed by the M of [controller N axis M]; these override the common values for that axis
    // only.
    std::map<long, std::vector<std::pair<int, double>>> perAxis;  // by axis
    // First header line of each axis section, used when the axis turns out not to exist.
    std::map<long, int> axisLines;
    // Where each key was first set, by axis (0 for the controller's own keys): the first counts.
    std::map<std::pair<long, std::string>, int> keyLines;
};

// Appends each report to the caller's string until kMaxDiagnostics, and after that only counts.
// The destructor adds one summary line, so the object must outlive every report; in
// ParseControllers it lives past the Build calls. For example, 23 reports give 20 lines plus "3
// more problems not shown".
class Diagnostics {
  public:
    Diagnostics(std::string_view source, std::string& out) : source_(source), out_(out) {}
    ~Diagnostics() {
        if (count_ > kMaxDiagnostics)
            out_ += std::string(source_) + ": " + std::to_string(count_ - kMaxDiagnostics) +
                    " more problems not shown\n";
    }
    Diagnostics(const Diagnostics&) = delete;
    Diagnostics& operator=(const Diagnostics&) = delete;

    void Report(int line, const std::string& what) {
        // The increment comes before the test, so count_ includes suppressed reports, which the
        // destructor's tally depends on.
        if (++count_ > kMaxDiagnostics) return;
        out_ += std::string(source_) + ":" + std::to_string(line) + ": " + what + "\n";
    }

  private:
    std::string_view source_;
    std::string& out_;
    int count_ = 0;
};

constexpr std::string_view kLinuxCncKeys[] = {"host",     "port",       "connect_password",
                                              "password", "axis_names", "units_per_count"};

bool IsLinuxCncKey(std::string_view key) {
    return std::any_of(std::begin(kLinuxCncKeys), std::end(kLinuxCncKeys),
                       [&](std::string_view k) { return initext::SameName(key, k); });
}

// Takes one of the LinuxCNC keys into `setup`: true when the value was good; a bad one goes to
// `refused`; false, with nothing reported, for any other key.
template <typename Refused>
bool TakeLinuxCncKey(std::string_view key, std::string_view value, std::optional<long> n,
                     LinuxCncSetup& setup, const Refused& refused) {
    // The three text keys share one check, and the message names only the key, never the value.
    const std::string k(key);
    if (initext::SameName(key, "host") || initext::SameName(key, "connect_password") ||
        initext::SameName(key, "password")) {
        if (!ProtocolWord(value)) {
            // The password's value is not repeated in the report.
            refused(k + ": must be one word without blanks");
            return false;
        }
        if (initext::SameName(key, "host"))
            setup.host = std::string(value);
        else if (initext::SameName(key, "password"))
            setup.password = std::string(value);
        else
            setup.connectPassword = std::string(value);
        return true;
    }
    if (initext::SameName(key, "port")) {
        // n is the caller's WholeInteger parse of the value, so a non-integer port has no n and is
        // refused like one out of range.
        if (!n || *n < 1 || *n > 65535) {
            refused("port: must be a whole number 1 to 65535");
            return false;
        }
        setup.port = static_cast<std::uint16_t>(*n);
        return true;
    }
    if (initext::SameName(key, "units_per_count")) {
        const auto v = initext::WholeReal(value);
        if (!v || !std::isfinite(*v) || *v <= 0.0) {
            refused("units_per_count: must be a number above 0");
            return false;
        }
        setup.unitsPerCount = *v;
        return true;
    }
    if (initext::SameName(key, "axis_names")) {
        std::vector<std::string> names;
        for (std::string_view word : Words(value)) {
            const auto name = AxisName(word);
            // An unknown name or a repeat empties the list, so the size check below refuses the
            // whole value: "X Y X" is refused, and "x y z" gives X Y Z.
            if (!name || std::find(names.begin(), names.end(), *name) != names.end()) {
                names.clear();
                break;
            }
            names.push_back(*name);
        }
        if (names.empty() || names.size() > KTX_MAX_AXES) {
            refused("axis_names: must be 1 to " + std::to_string(KTX_MAX_AXES) +
                    " different axis letters (X Y ...) or joint numbers (0 1 ...)");
            return false;
        }
        setup.axisNames = std::move(names);
        return true;
    }
    return false;
}

std::optional<ControllerSetup> Build(long number, const Declaration& d, Diagnostics& diag) {
    ControllerSetup setup;
    setup.number = static_cast<std::int16_t>(number);
    setup.driver = d.driver.value_or(Driver::Simulator);
    setup.linuxcnc = d.linuxcnc;
    const std::string name = "controller " + std::to_string(number);
    // A simulator controller, which is the default when no driver key is given, refuses any taken
    // LinuxCNC-only key and names the first one. The check is skipped when the controller is
    // already broken, since that was reported where the value was read.
    if (setup.driver == Driver::Simulator && d.linuxcncKey && !d.broken) {
        diag.Report(d.linuxcncKey->first, d.linuxcncKey->second + ": only for driver = linuxcnc; " +
                                              name + " not installed");
        return std::nullopt;
    }
    if (setup.driver == Driver::LinuxCnc && !d.broken) {
        const auto names = static_cast<long>(setup.linuxcnc.axisNames.size());
        if (names == 0) {
            diag.Report(d.firstLine, name + " not installed: driver = linuxcnc needs axis_names");
            return std::nullopt;
        }
        // axes is optional here, but when given it must equal the count of axis_names: axes = 3
        // with axis_names = X Y is refused.
        if (d.axes && *d.axes != names) {
            diag.Report(d.firstLine, name + " not installed: axes = " + std::to_string(*d.axes) +
                                         " but axis_names names " + std::to_string(names));
            return std::nullopt;
        }
        if (d.readDelayMs) {
            diag.Report(d.firstLine, name +
                                         " not installed: read_delay_ms is for simulated "
                                         "controllers only");
            return std::nullopt;
        }
    }
    const std::string defaultModel = setup.driver == Driver::LinuxCnc
                                         ? "LinuxCNC machine at " + setup.linuxcnc.host + ":" +
                                               std::to_string(setup.linuxcnc.port)
                                         : "Simulated controller " + std::to_string(number);
    setup.model = d.model.value_or(defaultModel);
    setup.readDelayMs = static_cast<std::uint32_t>(d.readDelayMs.value_or(0));
    setup.openError = static_cast<std::int16_t>(d.openError.value_or(0));
    KtxAxisParameters common = ServoAxisDefaults();
    for (const auto& [key, value] : d.common) *KetrixAxisParameterField(&common, key) = value;
    // For Driver::LinuxCnc the axis count is the length of axis_names; otherwise it is the axes
    // key, or 4 if that key is absent.
    const long axes = setup.driver == Driver::LinuxCnc
                          ? static_cast<long>(setup.linuxcnc.axisNames.size())
                          : d.axes.value_or(4);
    // Every axis starts from the servo defaults overlaid with the controller-wide keys in file
    // order; per-axis sections then overwrite single fields.
    setup.axes.assign(static_cast<std::size_t>(axes), common);
    for (const auto& [axis, values] : d.perAxis) {
        // Section parsing already limits M to 1..KTX_MAX_AXES, so only the upper bound needs
        // checking here. An axis past the count is reported at its first header and dropped
        // without refusing the controller.
        if (axis > axes) {
            diag.Report(d.axisLines.at(axis), "controller " + std::to_string(number) +
                                                  " has no axis " + std::to_string(axis) +
                                                  "; section ignored");
            continue;
        }
        for (const auto& [key, value] : values)
            *KetrixAxisParameterField(&setup.axes[static_cast<std::size_t>(axis - 1)], key) = value;
    }
    // This check comes after the axis loop, so sections for missing axes are still reported for a
    // broken controller.
    if (d.broken) return std::nullopt;  // reported on the line of the value
    // Only the merged values are checked, so keys are judged together. For example, soft_limit_low
    // = 20000 on its own fails, because the default high limit is 10000. Only the first failing
    // axis is reported.
    for (std::size_t i = 0; i < setup.axes.size(); ++i) {
        if (!ValidParameters(setup.axes[i])) {
            diag.Report(d.firstLine, "controller " + std::to_string(number) +
                                         " not installed: " + "axis " + std::to_string(i + 1) +
                                         " needs velocities and rates above 0, limits and lag at "
                                         "or above 0, and soft_limit_low below soft_limit_high");
            return std::nullopt;
        }
    }
    return setup;
}

}  // namespace

// Base values for every declared controller's axes and for built-in controller 0; each passes
// KetrixValidAxisParameters.
KtxAxisParameters ServoAxisDefaults() {
    KtxAxisParameters p{};
    p.maxVelocity = 1000000.0;
    p.acceleration = 2000000.0;
    p.deceleration = 2000000.0;
    p.followingErrorLimit = 5000.0;
    p.softLimitLow = -10000.0;  // the travel a program's plot shows by default
    p.softLimitHigh = 10000.0;
    p.servoLagMs = 2.0;
    p.settleWindow = 10.0;
    return p;
}

// Used only by built-in controller 1. A following-error limit of 0 means the axis never faults.
KtxAxisParameters StepperAxisDefaults() {
    KtxAxisParameters p{};
    p.maxVelocity = 200000.0;
    p.acceleration = 400000.0;
    p.deceleration = 400000.0;
    p.followingErrorLimit = 0.0;  // open loop: no encoder to disagree with the command
    p.softLimitLow = -10000.0;
    p.softLimitHigh = 10000.0;
    p.servoLagMs = 0.0;
    p.settleWindow = 1.0;
    return p;
}

// Controllers 0 and 1 are present unless the file declares a valid controller of the same number.
std::vector<ControllerSetup> BuiltInControllers() {
    ControllerSetup servo;
    servo.number = 0;
    servo.model = "Ketrix four-axis servo controller (simulated)";
    servo.axes.assign(4, ServoAxisDefaults());
    ControllerSetup stepper;
    stepper.number = 1;
    stepper.model = "Ketrix two-axis stepper controller (simulated)";
    stepper.axes.assign(2, StepperAxisDefaults());
    return {servo, stepper};
}

std::vector<ControllerSetup> ParseControllers(std::string_view text, std::string_view source,
                                              std::string& diagnostics) {
    Diagnostics diag(source, diagnostics);
    std::map<long, Declaration> declared;
    Declaration* current = nullptr;
    long currentNumber = 0;
    std::optional<long> currentAxis;
    // True while keys follow a rejected header, so those keys are skipped silently. It is false
    // before any header, so keys there are reported.
    bool inBadSection = false;

    for (const initext::Line& line : initext::Split(text)) {
        const int lineNumber = line.number;
        switch (line.kind) {
            case initext::LineKind::Blank:
            case initext::LineKind::Comment:
                continue;
            case initext::LineKind::Section:
            case initext::LineKind::BadSection: {
                // Every header ends the previous section first, so keys under a rejected header
                // never fall into the controller before it.
                current = nullptr;
                inBadSection = true;
                const auto section = line.kind == initext::LineKind::Section
                                         ? initext::ParseControllerSection(line.name)
                                         : std::nullopt;
                if (!section) {
                    diag.Report(lineNumber,
                                "expected [controller N] or [controller N axis M]; "
                                "section ignored");
                } else if (section->controller < 0 || section->controller > INT16_MAX) {
                    diag.Report(lineNumber,
                                "controller number must be 0 to 32767; section ignored");
                } else if (section->axis && (*section->axis < 1 || *section->axis > KTX_MAX_AXES)) {
                    diag.Report(lineNumber, "axis number must be 1 to " +
                                                std::to_string(KTX_MAX_AXES) + "; section ignored");
                } else {
                    // Repeated headers for one controller, axis sections included, merge into one
                    // Declaration, and firstLine keeps the first header's line.
                    auto [it, added] = declared.try_emplace(section->controller);
                    if (added) it->second.firstLine = lineNumber;
                    current = &it->second;
                    currentNumber = section->controller;
                    currentAxis = section->axis;
                    if (section->axis) current->axisLines.try_emplace(*section->axis, lineNumber);
                    inBadSection = false;
                }
                continue;
            }
            case initext::LineKind::Bad:
                diag.Report(lineNumber, "expected key = value");
                continue;
            case initext::LineKind::Key:
                break;
        }

        const std::string_view key = line.name;
        const std::string_view value = line.value;
        if (!current) {
            // Keys of a bad section were covered by its own diagnostic.
            if (!inBadSection) diag.Report(lineNumber, "key outside a [controller N] section");
            continue;
        }
        // The first line that sets a key counts; a later one is reported and skipped.
        const std::pair keyId{currentAxis.value_or(0), initext::FoldedName(key)};
        if (const auto seen = current->keyLines.find(keyId); seen != current->keyLines.end()) {
            diag.Report(lineNumber, std::string(key) + ": set again; line " +
                                        std::to_string(seen->second) + " counts");
            continue;
        }
        // Only accepted values record their line. A refused one sets broken instead, so the
        // controller is dropped whatever later lines say.
        const auto taken = [&] { current->keyLines.emplace(keyId, lineNumber); };
        // A value that cannot be taken never becomes a default: the controller is not installed.
        const auto refused = [&](const std::string& what) {
            diag.Report(lineNumber,
                        what + "; controller " + std::to_string(currentNumber) + " not installed");
            current->broken = true;
        };

        // Parameter keys are taken in both kinds of section, but only as numbers; their ranges are
        // checked in Build after merging, because the two soft limits depend on each other.
        if (const int pk = FindParameterKey(key); pk >= 0) {
            const auto v = initext::WholeReal(value);
            if (!v) {
                refused(std::string(key) + ": not a number: '" + std::string(value) + "'");
            } else if (currentAxis) {
                current->perAxis[*currentAxis].emplace_back(pk, *v);
                taken();
            } else {
                current->common.emplace_back(pk, *v);
                taken();
            }
            continue;
        }
        // An axis section takes only parameter keys; any other key is reported but does not break
        // the controller.
        if (currentAxis) {
            diag.Report(lineNumber, "unknown axis key '" + std::string(key) + "'");
            continue;
        }
        if (initext::SameName(key, "model")) {
            if (value.empty()) {
                refused("model: empty name");
            } else {
                current->model = std::string(value);
                taken();
            }
            continue;
        }
        // Parsed once for all the integer keys below; model was handled above because its value is
        // text.
        const auto n = initext::WholeInteger(value);
        if (initext::SameName(key, "axes")) {
            if (!n || *n < 1 || *n > KTX_MAX_AXES) {
                refused("axes: must be a whole number 1 to " + std::to_string(KTX_MAX_AXES));
            } else {
                current->axes = *n;
                taken();
            }
        } else if (initext::SameName(key, "read_delay_ms")) {
            if (!n || *n < 0 || *n > static_cast<long>(kMaxReadDelayMs)) {
                refused("read_delay_ms: must be a whole number 0 to " +
                        std::to_string(kMaxReadDelayMs));
            } else {
                current->readDelayMs = *n;
                taken();
            }
        } else if (initext::SameName(key, "open_error")) {
            // Accepts 0 down to INT16_MIN, so the value fits the int16_t openError that Build
            // sets.
            if (!n || *n > 0 || *n < INT16_MIN) {
                refused("open_error: must be 0 or a negative error code");
            } else {
                current->openError = *n;
                taken();
            }
        } else if (initext::SameName(key, "driver")) {
            if (initext::SameName(value, "simulator")) {
                current->driver = Driver::Simulator;
                taken();
            } else if (initext::SameName(value, "linuxcnc")) {
                current->driver = Driver::LinuxCnc;
                taken();
            } else {
                refused("driver: must be simulator or linuxcnc");
            }
        } else if (IsLinuxCncKey(key)) {
            if (TakeLinuxCncKey(key, value, n, current->linuxcnc, refused)) {
                if (!current->linuxcncKey)
                    current->linuxcncKey.emplace(lineNumber, std::string(key));
                taken();
            }
        } else {
            // An unknown controller key is reported, but the controller is still installed.
            diag.Report(lineNumber, "unknown key '" + std::string(key) + "'");
        }
    }

    std::vector<ControllerSetup> controllers;
    // declared is ordered by number, so Build runs in rising controller order and its reports
    // follow every line report.
    for (const auto& [number, declaration] : declared) {
        if (auto setup = Build(number, declaration, diag)) controllers.push_back(std::move(*setup));
    }
    return controllers;
}

std::vector<ControllerSetup> LoadControllers(const std::string& path, std::string& diagnostics) {
    std::vector<ControllerSetup> controllers = BuiltInControllers();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A missing file is the ordinary case: the built-ins come back with no diagnostics.
    if (!std::filesystem::exists(status)) return controllers;  // the ordinary case
    std::ifstream file(path, std::ios::binary);
    // A directory or a file that cannot be opened is reported, and the built-ins are used without
    // reading anything.
    if (std::filesystem::is_directory(status) || !file) {
        diagnostics += path + ": cannot be read; using the built-in controllers\n";
        return controllers;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // By number: a declaration replaces a built-in controller of its number.
    std::map<std::int16_t, ControllerSetup> byNumber;
    // Built-ins go in first and declared controllers overwrite them by number. A controller that
    // Build refused is absent from the parse, so a built-in of that number stays. With built-ins 0
    // and 1 and a file declaring 1 and 5, the result is 0 (built-in), 1 (file) and 5.
    for (auto& builtIn : controllers) byNumber[builtIn.number] = std::move(builtIn);
    for (auto& declared : ParseControllers(text.str(), path, diagnostics))
        byNumber[declared.number] = std::move(declared);
    controllers.clear();
    for (auto& [number, setup] : byNumber) controllers.push_back(std::move(setup));
    return controllers;
}

std::vector<ControllerSetup> ReadControllersFile() {
    // The path is recomputed on every read, so a KetrixSetConfigurationPath call takes effect at
    // the next read.
    g_configPath =
        g_configOverride.empty() ? initext::UserConfigPath("controllers.ini") : g_configOverride;
    g_configDiagnostics.clear();
    auto setups = LoadControllers(g_configPath, g_configDiagnostics);
    // Setups are in rising number order, so resize keeps the lowest numbers. If all numbers 0 to
    // 32767 are declared, there are 32768 setups and number 32767 is dropped.
    if (setups.size() > kMaxControllers) {
        g_configDiagnostics += g_configPath + ": " + std::to_string(setups.size()) +
                               " controllers; only the " + std::to_string(kMaxControllers) +
                               " with the lowest numbers are installed\n";
        setups.resize(kMaxControllers);
    }
    // The diagnostics are printed to stderr once per read, as well as being kept for the C calls.
    if (!g_configDiagnostics.empty()) std::fputs(g_configDiagnostics.c_str(), stderr);
    return setups;
}

}  // namespace ketrix

void KetrixSetConfigurationPath(const char* path) {
    ketrix::g_configOverride = path ? path : "";
}

const char* KetrixConfigurationPath(void) {
    using ketrix::g_configOverride;
    using ketrix::g_configPath;
    // Before any read, this stores the path a read would use; the next ReadControllersFile
    // overwrites it.
    if (g_configPath.empty()) {
        g_configPath = g_configOverride.empty() ? initext::UserConfigPath("controllers.ini")
                                                : g_configOverride;
    }
    return g_configPath.c_str();
}

const char* KetrixConfigurationDiagnostics(void) {
    return ketrix::g_configDiagnostics.c_str();
}

std::int16_t ketrix::ConfigurationProblems(char* buffer, std::int16_t size) {
    const std::string& text = g_configDiagnostics;
    // Copies at most size - 1 bytes plus the terminator, and the answer is the full length capped
    // at INT16_MAX, so an answer of size or more means the text was cut. For example, a
    // 50-character text with size 20 copies 19 characters and answers 50. With a null buffer or a
    // size of 0 or less, only the length is answered.
    if (buffer != nullptr && size > 0) {
        const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
        text.copy(buffer, n);
        buffer[n] = '\0';
    }
    return static_cast<std::int16_t>(std::min<std::size_t>(text.size(), INT16_MAX));
}
