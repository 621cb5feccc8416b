/*
 * Turns the controllers file text into controller setups. ParseControllers reads the text line by
 * line and gathers the keys of each [controller N] and [controller N axis M] section into a
 * Declaration for that number. It reports each problem through a Diagnostics sink that caps its
 * output. Once all the text is read, Build merges each declaration into a ControllerSetup and
 * checks it. LoadControllers lays these setups over the built-in pair by number.
 */
#include "lib/ketrix/simulator/controller_config.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

#include "lib/initext/controller_sections.h"
#include "lib/initext/ini_text.h"
#include "lib/ketrix/simulator/axis_model.h"

namespace ketrix {

namespace {

// Beyond this many problems the rest are only counted: a wrong file type should not flood.
constexpr int kMaxDiagnostics = 20;
// Upper bound for read_delay_ms; a larger value is reported and the key stays unset.
constexpr std::uint32_t kMaxReadDelayMs = 10000;

// The index of the axis parameter a key names, or -1.
int FindParameterKey(std::string_view key) {
    // The returned index also selects the field for KetrixAxisParameterField, so parameter names
    // and fields must stay in the same order.
    for (int i = 0; i < KTX_AXIS_PARAMETER_COUNT; ++i) {
        if (initext::SameName(key, KetrixAxisParameterName(i))) return i;
    }
    return -1;
}

// What the file says about one controller, before it is checked as a whole.
struct Declaration {
    // Line of the first header for this controller; a whole-controller rejection in Build is
    // reported there.
    int firstLine = 0;
    std::optional<std::string> model;
    std::optional<long> axes;
    std::optional<long> readDelayMs;
    std::optional<long> openError;
    // Parameter index and value pairs that Build applies to every axis before any per-axis value.
    std::vector<std::pair<int, double>> common;                   // in file order
    std::map<long, std::vector<std::pair<int, double>>> perAxis;  // by axis
    // First header line of each axis section, used to report an axis beyond the controller's
    // count.
    std::map<long, int> axisLines;
    // Where each key was first set, by axis (0 for the controller's own keys): the first counts.
    std::map<std::pair<long, std::string>, int> keyLines;
};

// Counts every report but writes only the first kMaxDiagnostics; for example, 23 reports give 20
// lines and then "source: 3 more problems not shown", written when the object is destroyed.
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
        // The count keeps rising past the cap, so the destructor knows how many were dropped.
        if (++count_ > kMaxDiagnostics) return;
        out_ += std::string(source_) + ":" + std::to_string(line) + ": " + what + "\n";
    }

  private:
    std::string_view source_;
    std::string& out_;
    int count_ = 0;
};

// Order of layering: servo defaults, then controller-wide keys, then axis keys. An axis key
// therefore overrides a controller key wherever each appears in the file.
std::optional<ControllerSetup> Build(long number, const Declaration& d, Diagnostics& diag) {
    ControllerSetup setup;
    setup.number = static_cast<std::int16_t>(number);
    // An unnamed controller 7 becomes "Simulated controller 7".
    setup.model = d.model.value_or("Simulated controller " + std::to_string(number));
    setup.readDelayMs = static_cast<std::uint32_t>(d.readDelayMs.value_or(0));
    setup.openError = static_cast<std::int16_t>(d.openError.value_or(0));
    KtxAxisParameters common = ServoAxisDefaults();
    for (const auto& [key, value] : d.common) *KetrixAxisParameterField(&common, key) = value;
    // With no axes key a declared controller gets 4 axes.
    const long axes = d.axes.value_or(4);
    setup.axes.assign(static_cast<std::size_t>(axes), common);
    for (const auto& [axis, values] : d.perAxis) {
        // The parser already holds axis numbers to 1..KTX_MAX_AXES, so this check alone keeps axis
        // - 1 in range. For example, axes = 2 with a [controller 3 axis 4] section reports that
        // section and skips it.
        if (axis > axes) {
            diag.Report(d.axisLines.at(axis), "controller " + std::to_string(number) +
                                                  " has no axis " + std::to_string(axis) +
                                                  "; section ignored");
            continue;
        }
        for (const auto& [key, value] : values)
            *KetrixAxisParameterField(&setup.axes[static_cast<std::size_t>(axis - 1)], key) = value;
    }
    // Checked only after all values are merged, so one invalid axis drops the whole controller; in
    // LoadControllers a built-in of that number then stays.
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

// Numbers 0 and 1; a file that declares either number replaces it.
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
    // Null before the first header and after a rejected one.
    Declaration* current = nullptr;
    std::optional<long> currentAxis;
    // Set by every header and cleared only when the header is accepted, so keys under a rejected
    // header are not reported one by one.
    bool inBadSection = false;

    for (const initext::Line& line : initext::Split(text)) {
        const int lineNumber = line.number;
        switch (line.kind) {
            case initext::LineKind::Blank:
            case initext::LineKind::Comment:
                continue;
            case initext::LineKind::Section:
            case initext::LineKind::BadSection: {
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
                    // A repeated header for the same number continues the same declaration, and
                    // firstLine keeps the earliest header.
                    auto [it, added] = declared.try_emplace(section->controller);
                    if (added) it->second.firstLine = lineNumber;
                    current = &it->second;
                    currentAxis = section->axis;
                    // try_emplace keeps the first header line of a repeated axis section.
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
        // Called only when a value is accepted, so a rejected line does not block a later valid
        // line for the same key.
        const auto taken = [&] { current->keyLines.emplace(keyId, lineNumber); };

        // Parameter keys are valid in both section kinds; in a controller section they apply to
        // every axis.
        if (const int pk = FindParameterKey(key); pk >= 0) {
            const auto v = initext::WholeReal(value);
            if (!v) {
                diag.Report(lineNumber,
                            std::string(key) + ": not a number: '" + std::string(value) + "'");
            } else if (currentAxis) {
                current->perAxis[*currentAxis].emplace_back(pk, *v);
                taken();
            } else {
                current->common.emplace_back(pk, *v);
                taken();
            }
            continue;
        }
        // An axis section accepts parameter keys only.
        if (currentAxis) {
            diag.Report(lineNumber, "unknown axis key '" + std::string(key) + "'");
            continue;
        }
        if (initext::SameName(key, "model")) {
            if (value.empty()) {
                diag.Report(lineNumber, "model: empty name");
            } else {
                current->model = std::string(value);
                taken();
            }
            continue;
        }
        // Parsed once for the three integer keys; for other keys the result is not used.
        const auto n = initext::WholeInteger(value);
        if (initext::SameName(key, "axes")) {
            if (!n || *n < 1 || *n > KTX_MAX_AXES) {
                diag.Report(lineNumber,
                            "axes: must be a whole number 1 to " + std::to_string(KTX_MAX_AXES));
            } else {
                current->axes = *n;
                taken();
            }
        } else if (initext::SameName(key, "read_delay_ms")) {
            if (!n || *n < 0 || *n > static_cast<long>(kMaxReadDelayMs)) {
                diag.Report(lineNumber, "read_delay_ms: must be a whole number 0 to " +
                                            std::to_string(kMaxReadDelayMs));
            } else {
                current->readDelayMs = *n;
                taken();
            }
        } else if (initext::SameName(key, "open_error")) {
            // Limits open_error to 0 down to INT16_MIN, so Build's int16 cast keeps the value.
            if (!n || *n > 0 || *n < INT16_MIN) {
                diag.Report(lineNumber, "open_error: must be 0 or a negative error code");
            } else {
                current->openError = *n;
                taken();
            }
        } else {
            diag.Report(lineNumber, "unknown key '" + std::string(key) + "'");
        }
    }

    // declared is a map, so the setups come out sorted by number. Build reports through the same
    // diag, so its reports count toward the cap.
    std::vector<ControllerSetup> controllers;
    for (const auto& [number, declaration] : declared) {
        if (auto setup = Build(number, declaration, diag)) controllers.push_back(std::move(*setup));
    }
    return controllers;
}

// Returns the built-ins for a missing file, a directory or a file that cannot be opened; a file
// that opens but has bad content still yields the built-ins plus whatever it validly declares.
std::vector<ControllerSetup> LoadControllers(const std::string& path, std::string& diagnostics) {
    std::vector<ControllerSetup> controllers = BuiltInControllers();
    std::error_code ec;
    // The error_code overload keeps a failing status call from throwing.
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return controllers;  // the ordinary case
    std::ifstream file(path, std::ios::binary);
    if (std::filesystem::is_directory(status) || !file) {
        diagnostics += path + ": cannot be read; using the built-in controllers\n";
        return controllers;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // By number: a declaration replaces a built-in controller of its number.
    std::map<std::int16_t, ControllerSetup> byNumber;
    // Built-ins go in first so a declared number overwrites them. Iterating the map then yields
    // the list sorted by number.
    for (auto& builtIn : controllers) byNumber[builtIn.number] = std::move(builtIn);
    for (auto& declared : ParseControllers(text.str(), path, diagnostics))
        byNumber[declared.number] = std::move(declared);
    controllers.clear();
    for (auto& [number, setup] : byNumber) controllers.push_back(std::move(setup));
    return controllers;
}

}  // namespace ketrix
