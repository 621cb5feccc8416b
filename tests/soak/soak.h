// A randomised soak of the whole program on the headless backend with the simulated controllers:
// random operator actions, answers, clock moves, library faults and joystick loss, with the
// invariants checked after every event. Every event is recorded as a step that can be replayed
// from a fresh program state, and written as scenario-script lines, so a failure can be shrunk to
// the shortest sequence that shows it and printed as a script that doz-scenario replays.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace soak {

// An answer the program needed while an event ran: a message box's, or a dialog's actions.
struct Answer {
    std::string dialog;                // the dialog's template; empty for a message box
    int box = 0;                       // a message box's answer (IDOK, IDYES, …)
    std::vector<std::string> actions;  // a dialog's, in order: "enter", "escape", "close"
    // A message box's: stick moves made while it is open, before the answer (calibration).
    std::vector<std::string> during;
};

// One event, with the answers it needed, queued before it as a script queues them. `line` is a
// script line, except `clock +MS` (the clock jumps MS on from wherever it then is) and `start`
// (a new process: the lines that set up a fresh program come with it).
struct Step {
    std::vector<Answer> answers;
    std::string line;
};

struct Options {
    // The axis speed check's limit as a share of the axis's maximum velocity. Below 1 it is a
    // deliberately broken invariant that ordinary jogging breaks, to see a failure shrink.
    double velocityLimitShare = 1.0;
};

struct Outcome {
    // The invariant that broke: "motion", "velocity", "rest", …; empty when none.
    std::string invariant;
    std::string failure;  // what broke, at which event
    // A replay that went off its script: a message box or dialog came with no answer queued, or
    // the answer queued for a dialog did not end it. doz-scenario would stop such a script too.
    bool offScript = false;
    std::vector<Step> steps;   // the steps run, up to and with the one that failed
    std::string script;        // the run as a scenario script, with the last state as checks
    std::uint64_t events = 0;  // script lines that act (answers, checks and dumps not counted)
    std::uint64_t starts = 0;
    std::uint64_t movingChecks = 0;    // checks that found an axis moving: how much was exercised
    std::uint64_t restVelocities = 0;  // velocities the rest check saw sent with the stick at rest
};

// A random run of `events` events from `seed`.
Outcome Generate(std::uint64_t seed, std::uint64_t events, const Options& options = {});

// Runs the steps from a fresh program state, answering from what each step queues. Steps that
// cannot happen where they come (a click on a disabled button, an event for a main window that
// is not open, a start while it is) are left out of the run and its script.
Outcome Replay(const std::vector<Step>& steps, const Options& options = {});

struct Shrunk {
    Outcome outcome;  // the replay of the shortest steps found
    std::size_t replays = 0;
    bool minimal = false;     // no single step can go; false when the budget ended the search
    bool reproduced = false;  // a replay of the failed run's steps failed the same way
};

// The shortest sequence of the failed run's steps whose replay breaks the same invariant, found
// by delta debugging within at most `maxReplays` replays and `budget` of time.
Shrunk ShrinkFailure(const Outcome& failed, const Options& options, std::size_t maxReplays,
                     std::chrono::milliseconds budget);

}  // namespace soak
