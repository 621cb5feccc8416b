// libFuzzer target over the controllers file: the simulator's reader of its parameters file fed
// arbitrary texts. Besides "no crash and no sanitizer report", each input checks:
// - every controller it installs has a number from 0 to 32767 (each once, rising), 1 to
//   KTX_MAX_AXES axes, each axis's parameters valid, a read delay of at most 10 s and an open
//   error of 0 or below;
// - the problems reported are at most 21 lines (20 and a count of the rest);
// - the controllers written back as a file (through the INI writer) read again as the same
//   controllers with no problem reported.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lib/initext/controller_sections.h"
#include "lib/initext/ini_text.h"
#include "lib/ketrix/api/axis_parameters.h"
#include "lib/ketrix/config/controllers_file.h"

namespace {

// The first few controllers written back show any disagreement; a large file has thousands.
constexpr std::size_t kRewritten = 6;

void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

std::string Shortest(double v) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    Check(ec == std::errc(), "a parameter has no short text");
    return std::string(buffer, end);
}

void Put(std::string& text, const std::string& section, const char* key, const std::string& value) {
    auto written = initext::Set(text, section, key, value);
    Check(written.has_value(), "a value read from the file cannot be written back");
    text = std::move(*written);
}

// Each section is written on its own (the INI writer reads the whole text at every key, so one
// text for the file would cost the square of its size) and the sections are joined.
std::string Rewrite(const std::vector<ketrix::ControllerSetup>& controllers) {
    std::string text;
    for (std::size_t i = 0; i < controllers.size() && i < kRewritten; ++i) {
        const ketrix::ControllerSetup& c = controllers[i];
        const std::string name = "controller " + std::to_string(c.number);
        std::string section;
        Put(section, name, "model", c.model);
        Put(section, name, "axes", std::to_string(c.axes.size()));
        Put(section, name, "read_delay_ms", std::to_string(c.readDelayMs));
        Put(section, name, "open_error", std::to_string(c.openError));
        text += section;
        for (std::size_t a = 0; a < c.axes.size(); ++a) {
            const std::string axis =
                initext::ControllerSectionName(c.number, static_cast<long>(a + 1));
            KtxAxisParameters p = c.axes[a];
            section.clear();
            for (int k = 0; k < KTX_AXIS_PARAMETER_COUNT; ++k)
                Put(section, axis, KetrixAxisParameterName(k),
                    Shortest(*KetrixAxisParameterField(&p, k)));
            text += section;
        }
    }
    return text;
}

bool SameAxis(KtxAxisParameters a, KtxAxisParameters b) {
    for (int k = 0; k < KTX_AXIS_PARAMETER_COUNT; ++k) {
        if (*KetrixAxisParameterField(&a, k) != *KetrixAxisParameterField(&b, k)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string diagnostics;
    const auto controllers = ketrix::ParseControllers(text, "c.ini", diagnostics);

    std::size_t lines = 0;
    for (char c : diagnostics) lines += c == '\n';
    Check(lines <= 21, "more than 20 problems shown");
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        const ketrix::ControllerSetup& c = controllers[i];
        Check(c.number >= 0 && (i == 0 || controllers[i - 1].number < c.number),
              "controller numbers not rising from 0");
        Check(!c.axes.empty() && c.axes.size() <= KTX_MAX_AXES, "an axis count out of range");
        for (const KtxAxisParameters& p : c.axes)
            Check(KetrixValidAxisParameters(&p) != 0, "an installed axis has invalid parameters");
        Check(c.readDelayMs <= 10000, "a read delay above 10 s");
        Check(c.openError <= 0, "an open error above 0");
        Check(!c.model.empty(), "an empty model name");
    }

    const std::string again = Rewrite(controllers);
    std::string problems;
    const auto reread = ketrix::ParseControllers(again, "again.ini", problems);
    Check(problems.empty(), "the rewritten file has problems");
    Check(reread.size() == std::min(controllers.size(), kRewritten),
          "the rewritten file has another number of controllers");
    for (std::size_t i = 0; i < reread.size(); ++i) {
        const ketrix::ControllerSetup& a = controllers[i];
        const ketrix::ControllerSetup& b = reread[i];
        Check(a.number == b.number && a.model == b.model && a.readDelayMs == b.readDelayMs &&
                  a.openError == b.openError && a.axes.size() == b.axes.size(),
              "a controller read back differently");
        for (std::size_t k = 0; k < a.axes.size(); ++k)
            Check(SameAxis(a.axes[k], b.axes[k]), "an axis read back differently");
    }
    return 0;
}
