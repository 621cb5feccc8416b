// doz-scenario SCRIPT        prints the trace of the script's run
// doz-scenario --check SCRIPT  runs it and verifies its CHECK lines; exit 1 on a mismatch
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/scenario/runner.h"
#include "tools/scenario/script.h"

int main(int argc, char** argv) {
    bool check = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else if (!path) {
            path = argv[i];
        } else {
            path = nullptr;
            break;
        }
    }
    if (!path) {
        std::fprintf(stderr, "usage: doz-scenario [--check] SCRIPT\n");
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
    const scenario::RunResult result = scenario::Run(*script);
    if (!check) {
        for (const std::string& line : result.trace) std::cout << line << '\n';
    }
    for (const std::string& e : result.errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!result.errors.empty()) return 2;
    if (check) {
        const auto failures = scenario::VerifyChecks(*script, result.trace);
        if (!failures.empty()) {
            for (const std::string& f : failures) std::fprintf(stderr, "%s\n", f.c_str());
            std::fprintf(stderr, "--- trace ---\n");
            for (const std::string& line : result.trace) std::fprintf(stderr, "%s\n", line.c_str());
            return 1;
        }
        std::printf("%s: %zu checks passed\n", path, script->checks.size());
    }
    return 0;
}
