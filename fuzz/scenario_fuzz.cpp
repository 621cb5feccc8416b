// libFuzzer target over scenario scripts: the script reader, and every script it accepts run on
// the headless backend (the program, the recording fake or the simulator, the dialog library)
// with its checks verified against the trace. Besides "no crash and no sanitizer report", each
// input checks:
// - a script that reads runs to an end within the trace limit given to the runner (a runaway
//   loop is stopped there, with an error saying so);
// - the same script run again gives the same trace and errors: nothing of one run leaks into
//   the next. One input in kRerunOneIn is run again, chosen by a hash of its text so a replayed
//   input is checked the same way; the second run would otherwise double the cost of every input;
// - a rejected script says where: "s.scn:LINE: what".
// Every run is bounded: by a trace limit, and by a limit on how far its `advance` commands move the
// clock in all (a still stick's capture polls without a trace line; the runner refuses a line
// that advances more than an hour, but an hour is some 65000 polls and a script has many lines).
// Every other command does a bounded amount of work for its arguments, and the first dialog or
// message box no answer was queued for ends the run, so a script that would hang is stopped with
// an error, not a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "tools/scenario/runner.h"
#include "tools/scenario/script.h"

namespace {

// Far beyond any checked-in scenario's trace, small enough that a runaway loop ends in moments.
constexpr std::size_t kMaxTraceLines = 20000;
// A minute of the script's clock: 30 times the longest advance of a checked-in scenario.
constexpr std::uint64_t kMaxAdvancedMs = 60000;
constexpr std::size_t kRerunOneIn = 4;

void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

// Where two runs part, for the report of a failed input.
void ShowFirstDifference(const char* what, const std::vector<std::string>& a,
                         const std::vector<std::string>& b) {
    for (std::size_t i = 0; i < a.size() || i < b.size(); ++i) {
        const std::string x = i < a.size() ? a[i] : "(ended)";
        const std::string y = i < b.size() ? b[i] : "(ended)";
        if (x != y) {
            std::fprintf(stderr, "%s line %zu:\n  first run:  %s\n  second run: %s\n", what, i + 1,
                         x.c_str(), y.c_str());
            return;
        }
    }
}

// The runner's scratch folder (controllers file, axis store), emptied before every run.
struct Scratch {
    Scratch() {
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        path = base / ("doz-scenario-fuzz-" + std::to_string(getpid()));
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    const std::filesystem::path& Fresh() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        std::filesystem::create_directories(path);
        return path;
    }
    std::filesystem::path path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scratch scratch;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto script = scenario::ParseScript("s.scn", text, error);
    if (!script) {
        Check(error.rfind("s.scn:", 0) == 0, "a rejected script does not say where");
        return 0;
    }
    const scenario::RunResult first =
        scenario::Run(*script, scratch.Fresh(), kMaxTraceLines, kMaxAdvancedMs);
    Check(first.trace.size() <= kMaxTraceLines, "the trace passed its limit");
    scenario::VerifyChecks(*script, first.trace);
    if (std::hash<std::string>{}(text) % kRerunOneIn != 0) return 0;

    const scenario::RunResult second =
        scenario::Run(*script, scratch.Fresh(), kMaxTraceLines, kMaxAdvancedMs);
    if (second.trace != first.trace || second.errors != first.errors) {
        ShowFirstDifference("trace", first.trace, second.trace);
        ShowFirstDifference("errors", first.errors, second.errors);
        Check(false, "a second run of the same script went differently");
    }
    return 0;
}
