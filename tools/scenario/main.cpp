// doz-scenario [--check] [--timeout SECONDS] SCRIPT
//   prints the trace of the script's run, or with --check verifies its CHECK lines.
// doz-scenario --help
//   lists the commands a script may use.
// Exit status: 0 done, 1 a check failed, 2 the script is malformed or the run went wrong,
// 3 the run crashed or took longer than the timeout.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/scenario/isolate.h"
#include "tools/scenario/runner.h"
#include "tools/scenario/script.h"

namespace {

constexpr const char* kUsage =
    "usage: doz-scenario [--check] [--timeout SECONDS] SCRIPT\n"
    "       doz-scenario --help\n";

// Runs the script and reports, as the child of RunIsolated.
int RunScript(const scenario::Script& script, bool check, const std::filesystem::path& scratch) {
    const scenario::RunResult result = scenario::Run(script, scratch);
    if (!check) {
        for (const std::string& line : result.trace) std::cout << line << '\n';
        std::cout.flush();
    }
    // With --check the trace is shown only when something went wrong, after what did.
    const auto report = [&](const std::vector<std::string>& what) {
        for (const std::string& w : what) std::fprintf(stderr, "%s\n", w.c_str());
        if (!check) return;
        std::fprintf(stderr, "--- trace ---\n");
        for (const std::string& line : result.trace) std::fprintf(stderr, "%s\n", line.c_str());
    };
    if (!result.errors.empty()) {
        report(result.errors);
        return 2;
    }
    if (!check) return 0;
    const auto failures = scenario::VerifyChecks(script, result.trace);
    if (!failures.empty()) {
        report(failures);
        return 1;
    }
    std::printf("%s: %zu checks passed\n", script.path.c_str(), script.checks.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    int timeoutSeconds = 120;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("%s\n%s", kUsage, scenario::CommandHelp().c_str());
            return 0;
        }
        if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || value < 0 || value > 86400) {
                std::fprintf(stderr, "--timeout takes seconds from 0 (none) to 86400\n");
                return 2;
            }
            timeoutSeconds = static_cast<int>(value);
        } else if (!path && argv[i][0] != '-') {
            path = argv[i];
        } else {
            path = nullptr;
            break;
        }
    }
    if (!path) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "%s: cannot read the script\n", path);
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    const auto script = scenario::ParseScript(path, text.str(), error);
    if (!script) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    // The run happens in a child: a crash or a hang ends it, and its scratch folder goes.
    const auto ended = scenario::RunIsolated(
        [&](const std::filesystem::path& scratch) { return RunScript(*script, check, scratch); },
        timeoutSeconds * 1000);
    using End = scenario::IsolatedResult::End;
    switch (ended.end) {
        case End::Exited:
            return ended.status;
        case End::Crashed:
            std::fprintf(stderr, "%s: the run crashed (%s)\n", path,
                         scenario::CrashCause(ended.status).c_str());
            return 3;
        case End::TimedOut:
            std::fprintf(stderr, "%s: the run took longer than %d s and was stopped\n", path,
                         timeoutSeconds);
            return 3;
        case End::Interrupted:
            std::fprintf(stderr, "%s: interrupted\n", path);
            return 128 + ended.status;
    }
    return 3;
}
