// The soak (tests/soak/soak.h) and its shrinking of a failure.
//
//   DOZ_SOAK_SEED            the seed (default 4); printed at the start of every run
//   DOZ_SOAK_EVENTS          how many events (default 3000)
//   DOZ_SOAK_SCRIPT          a file to write the run's script to, failed or not
//   DOZ_SOAK_SHRUNK          a file to write a failure's shrunk script to
//   DOZ_SOAK_SHRINK_SECONDS  the time shrinking may take (default 60)
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "lib/ketrix/config/controllers_file.h"
#include "tests/soak/shrink.h"
#include "tests/soak/soak.h"
#include "tools/scenario/isolate.h"
#include "tools/scenario/runner.h"
#include "tools/scenario/script.h"

namespace {

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    return std::strtoull(text, nullptr, 0);
}

void WriteFile(const char* variable, const std::string& text) {
    const char* path = std::getenv(variable);
    if (path == nullptr || *path == '\0') return;
    if (std::FILE* f = std::fopen(path, "w")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
}

constexpr std::size_t kMaxReplays = 5000;

// The shrunk script, with where it came from.
std::string ShrunkScript(const soak::Shrunk& s, const soak::Outcome& run, std::uint64_t seed) {
    const std::string from = "# doz soak, seed " + std::to_string(seed) + ", " + run.invariant +
                             " invariant: " + run.failure + "\n";
    if (!s.reproduced)
        return from + "# not shrunk: a replay did not fail the same way\n" + run.script;
    return from + "# the shortest sequence found: " + std::to_string(run.steps.size()) +
           " steps shrunk to " + std::to_string(s.outcome.steps.size()) + " in " +
           std::to_string(s.replays) + " replays" +
           (s.minimal ? ", none of which can go\n" : " (the budget ended the search)\n") +
           s.outcome.script;
}

// Replays a script with the scenario runner, in this process, and verifies its checks.
std::vector<std::string> ScenarioProblems(const std::string& text) {
    std::string error;
    const auto script = scenario::ParseScript("shrunk.scn", text, error);
    if (!script) return {error};
    scenario::ScratchFolder scratch;
    const scenario::RunResult result = scenario::Run(*script, scratch.Path());
    if (!result.errors.empty()) return result.errors;
    return scenario::VerifyChecks(*script, result.trace);
}

TEST(Soak, RandomEventsKeepTheInvariants) {
    const std::uint64_t seed = EnvNumber("DOZ_SOAK_SEED", 4);
    const std::uint64_t events = EnvNumber("DOZ_SOAK_EVENTS", 3000);
    std::printf("soak: seed %llu, %llu events (DOZ_SOAK_SEED and DOZ_SOAK_EVENTS replay)\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(events));
    const auto t0 = std::chrono::steady_clock::now();
    const soak::Outcome run = soak::Generate(seed, events);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
            .count();
    std::printf(
        "soak: %llu events in %lld ms; %llu starts, %llu axis checks found motion, %llu velocities "
        "sent with the stick at rest\n",
        static_cast<unsigned long long>(run.events), static_cast<long long>(ms),
        static_cast<unsigned long long>(run.starts),
        static_cast<unsigned long long>(run.movingChecks),
        static_cast<unsigned long long>(run.restVelocities));
    WriteFile("DOZ_SOAK_SCRIPT", run.script);
    if (!run.failure.empty()) {
        const auto budget = std::chrono::seconds(EnvNumber("DOZ_SOAK_SHRINK_SECONDS", 60));
        const soak::Shrunk shrunk = soak::ShrinkFailure(run, {}, kMaxReplays, budget);
        const std::string script = ShrunkScript(shrunk, run, seed);
        WriteFile("DOZ_SOAK_SHRUNK", script);
        ADD_FAILURE() << "replay with doz-scenario --check:\n" << script;
    }
    EXPECT_GE(run.events, events);
}

// The fastest an axis moves in a script's axis checks (`# CHECK: axis C.A … velocity V`), as a
// share of that axis's top speed.
double FastestShareChecked(const std::string& script) {
    double fastest = 0.0;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        int controller = 0, axis = 0;
        char velocity[32] = {};
        if (std::sscanf(line.c_str(), "# CHECK: axis %d.%d position %*s command %*s velocity %31s",
                        &controller, &axis, velocity) != 3)
            continue;
        for (const ketrix::ControllerSetup& c : ketrix::BuiltInControllers()) {
            if (c.number != controller || axis < 1 ||
                static_cast<std::size_t>(axis) > c.axes.size())
                continue;
            const double top = c.axes[static_cast<std::size_t>(axis) - 1].maxVelocity;
            fastest = std::max(fastest, std::fabs(std::strtod(velocity, nullptr)) / top);
        }
    }
    return fastest;
}

// A deliberately broken invariant: a speed limit below what ordinary jogging reaches. The
// failure the random run finds shrinks to a few steps that still fail it, none of which can go,
// and the printed script replays with the scenario runner, its checks (the axis moving beyond
// the broken limit among them) passing.
TEST(Soak, AFailureShrinksToAShortScriptThatReplays) {
    const soak::Options broken{0.4};
    // The first of a few seeds whose run breaks it: which one does depends on the program.
    std::uint64_t kSeed = 1;
    soak::Outcome run = soak::Generate(kSeed, 3000, broken);
    while (run.invariant.empty() && kSeed < 8) run = soak::Generate(++kSeed, 3000, broken);
    ASSERT_EQ(run.invariant, "velocity") << run.failure;
    const soak::Shrunk shrunk =
        soak::ShrinkFailure(run, broken, kMaxReplays, std::chrono::seconds(60));
    ASSERT_TRUE(shrunk.reproduced);
    std::printf("%s", ShrunkScript(shrunk, run, kSeed).c_str());
    EXPECT_TRUE(shrunk.minimal);
    const std::vector<soak::Step>& steps = shrunk.outcome.steps;
    EXPECT_EQ(shrunk.outcome.invariant, "velocity");
    ASSERT_LE(steps.size() * 10, run.steps.size()) << shrunk.outcome.script;
    // Each step is needed: without any one of them the failure goes.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::vector<soak::Step> fewer = steps;
        fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
        const soak::Outcome o = soak::Replay(fewer, broken);
        EXPECT_FALSE(o.invariant == "velocity" && !o.offScript) << "step " << i << " can go";
    }
    // The script shows the axis beyond the broken limit, and the state it left.
    EXPECT_GT(FastestShareChecked(shrunk.outcome.script), broken.velocityLimitShare)
        << shrunk.outcome.script;
    EXPECT_EQ(ScenarioProblems(shrunk.outcome.script), std::vector<std::string>{})
        << shrunk.outcome.script;
}

// The same steps replay to the same failure, at the same event, with the same script.
TEST(Soak, AReplayOfARunIsTheRun) {
    const soak::Options broken{0.45};
    const soak::Outcome run = soak::Generate(3, 3000, broken);
    ASSERT_FALSE(run.failure.empty());
    const soak::Outcome again = soak::Replay(run.steps, broken);
    EXPECT_EQ(again.failure, run.failure);
    EXPECT_EQ("# doz soak, seed 3\n" + again.script, run.script);
}

TEST(Shrink, FindsTheOnlyUnitsTheFailureNeeds) {
    std::vector<int> units;
    for (int i = 0; i < 100; ++i) units.push_back(i);
    // Fails when 37 and 73 are both there; needs nothing after 73.
    const auto fails = [](const std::vector<int>& c) -> std::optional<std::size_t> {
        bool seen37 = false;
        for (std::size_t i = 0; i < c.size(); ++i) {
            if (c[i] == 37) seen37 = true;
            if (c[i] == 73 && seen37) return i + 1;
        }
        return std::nullopt;
    };
    const auto far = std::chrono::steady_clock::now() + std::chrono::hours(1);
    const auto all = soak::Shrink(units, fails, 1000, far);
    EXPECT_EQ(all.units, (std::vector<int>{37, 73}));
    EXPECT_TRUE(all.minimal);
    EXPECT_LT(all.tries, 100u);
    // Out of budget: what is left still fails, but is not known to be minimal.
    const auto cut = soak::Shrink(units, fails, 3, far);
    EXPECT_EQ(cut.tries, 3u);
    EXPECT_FALSE(cut.minimal);
    EXPECT_TRUE(fails(cut.units).has_value());
    EXPECT_LT(cut.units.size(), units.size());
}

}  // namespace
