// A randomised soak of the whole program on the headless backend with the simulated controllers:
// random operator actions, answers, clock moves, library faults and joystick loss, with the
// invariants checked after every event. Every event is recorded as a scenario-script line, so a
// failure prints a script that doz-scenario replays.
//
//   DOZ_SOAK_SEED    the seed (default 4); printed at the start of every run
//   DOZ_SOAK_EVENTS  how many events (default 3000)
//   DOZ_SOAK_SCRIPT  a file to write the run's script to, failed or not
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/winmain.h"
#include "lib/ketrix/controller_config.h"
#include "lib/ketrix/simulator_faults.h"
#include "motion/library_binding.h"
#include "motion/motion_library.h"
#include "platform/headless/headless.h"
#include "platform/joystick.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/trace_text.h"
#include "platform/window.h"
#include "platform/window_class.h"
#include "res/resource_ids.h"

namespace {

constexpr UINT kCapturePeriodMs = 55;

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    return std::strtoull(text, nullptr, 0);
}

// ---- The velocity check sits between the program and the simulator, on the bound table.

const KtxApi* gInner = nullptr;
std::vector<std::string> gVelocityFaults;

// The speed limit of an axis of a built-in controller; 0 when there is no such axis.
double SpeedLimit(std::int16_t controller, std::int16_t axis) {
    for (const ketrix::ControllerSetup& c : ketrix::BuiltInControllers()) {
        if (c.number == controller && axis >= 1 && static_cast<std::size_t>(axis) <= c.axes.size())
            return c.axes[static_cast<std::size_t>(axis) - 1].maxVelocity;
    }
    return 0.0;
}

// Axes whose motion command the controller refused (axis 0: every axis), since last asked.
std::vector<std::int16_t> gRefused;

std::int16_t Noted(std::int16_t axis, std::int16_t result) {
    if (result < 0) gRefused.push_back(axis);
    return result;
}

std::int16_t CheckedSetVelocity(std::int16_t handle, std::int16_t axis, double velocity) {
    const double limit = SpeedLimit(gState.controllerId, axis);
    if (!std::isfinite(velocity) || (limit > 0.0 && std::fabs(velocity) > limit)) {
        gVelocityFaults.push_back("KtxSetVelocity(" + std::to_string(handle) + ", " +
                                  std::to_string(axis) + ", " + std::to_string(velocity) +
                                  ") beyond the limit " + std::to_string(limit));
    }
    return Noted(axis, gInner->SetVelocity(handle, axis, velocity));
}
std::int16_t CheckedSetDirection(std::int16_t handle, std::int16_t axis, std::int16_t direction) {
    return Noted(axis, gInner->SetDirection(handle, axis, direction));
}
std::int16_t CheckedGo(std::int16_t handle, std::int16_t axis) {
    return Noted(axis, gInner->Go(handle, axis));
}
std::int16_t CheckedStop(std::int16_t handle, std::int16_t axis) {
    return Noted(axis, gInner->Stop(handle, axis));
}
std::int16_t CheckedHaltAxis(std::int16_t handle, std::int16_t axis) {
    return Noted(axis, gInner->HaltAxis(handle, axis));
}
std::int16_t CheckedEnableAxis(std::int16_t handle, std::int16_t axis, std::int16_t enable) {
    return Noted(axis, gInner->EnableAxis(handle, axis, enable));
}
std::int16_t CheckedSetOperatingMode(std::int16_t handle, std::int16_t axis, std::int16_t reserved,
                                     std::int16_t mode) {
    return Noted(axis, gInner->SetOperatingMode(handle, axis, reserved, mode));
}

// ---- The soak.

struct AxisKey {
    std::int16_t controller, axis;
    bool operator<(const AxisKey& o) const {
        return controller != o.controller ? controller < o.controller : axis < o.axis;
    }
};

class Soak final : public headless::Driver {
  public:
    Soak(std::uint64_t seed, std::uint64_t events) : rng_(seed), seed_(seed), total_(events) {}

    // Runs the whole soak; the failure (empty when none) says what broke.
    std::string Run() {
        ResetProgramState();
        headless::Reset();
        gVelocityFaults.clear();
        headless::SetDriver(this);
        while (failure_.empty() && done_ < total_) {
            // Each start is a new process: the embedded simulator starts afresh, without faults.
            // The program state is kept, as the scenario runner keeps it.
            // A new process starts with the program state afresh; the runner keeps the state of
            // an earlier start, so the script sets what start-up does not set itself.
            if (starts_ > 0) {
                ResetProgramState();
                Event(
                    "set busy 0\nset running 0\nset pointTotal 0\nset xStatus 0\n"
                    "set yStatus 0\nset hController 0\nset controllerId 0",
                    [] {});
            }
            Event("library simulator", [this] { BindSimulator(); });
            // The operator plugs the stick back in before starting again, mostly.
            if (!plugged_ && Chance(80))
                Event("joystick plugged on", [this] {
                    headless::SetStickPlugged(true);
                    plugged_ = true;
                    stickSince_ = delivered_;
                });
            ++starts_;
            Event("start", [] { WinMain(GetModuleHandleA(nullptr), nullptr, "", SW_SHOWNORMAL); });
            if (failure_.empty()) CheckEnded();
        }
        headless::SetDriver(nullptr);
        headless::Reset();
        return failure_;
    }

    std::uint64_t Events() const { return done_; }
    // Checks that found an axis moving, and starts of the program: how much the soak exercised.
    std::uint64_t MovingChecks() const { return movingChecks_; }
    std::uint64_t Starts() const { return starts_; }
    std::string Script() const {
        std::string text = "# doz soak, seed " + std::to_string(seed_) + "\n";
        for (const std::string& line : script_) text += line + "\n";
        for (const std::string& line : dumps_) text += line + "\n";
        if (!failure_.empty()) text += "# soak failure at " + failure_ + "\n";
        return text;
    }

    void RunDialog(HWND dialog, const char* templateName) override {
        templates_.insert(templateName);
        if (std::string(templateName) == "MainDialog") return RunMain(dialog);
        // Another dialog: OK or Cancel as the operator would, then Esc and the close box if it
        // is still open.
        std::vector<std::string> actions;
        const auto act = [&](const char* word, void (*action)(HWND)) {
            actions.push_back(std::string("  ") + word);
            action(dialog);
        };
        Chance(50) ? act("enter", headless::PressEnter) : act("escape", headless::PressEscape);
        if (!headless::DialogEnded(dialog)) act("escape", headless::PressEscape);
        if (!headless::DialogEnded(dialog)) act("close", headless::CloseBox);
        answers_.push_back(std::string("answer dialog ") + templateName);
        for (const std::string& a : actions) answers_.push_back(a);
        answers_.push_back("end");
        if (!headless::DialogEnded(dialog))
            Fail(std::string("dialog ") + templateName + " stays open after Esc and the close box");
    }

    int AnswerMessageBox(HWND, const char*, const char*, UINT type) override {
        int answer = IDOK;
        switch (type & MB_TYPEMASK) {
            case MB_YESNO:
                answer = Chance(10) ? IDYES : IDNO;
                break;
            case MB_RETRYCANCEL:
                answer = Chance(70) ? IDRETRY : IDCANCEL;
                break;
            case MB_OKCANCEL:
                answer = Chance(70) ? IDOK : IDCANCEL;
                break;
            default:
                break;
        }
        answers_.push_back("answer msgbox " + std::to_string(answer));
        return answer;
    }

  private:
    // As the program binds it, with the velocity check in between.
    void BindSimulator() {
        BindEmbeddedLibraries();
        gInner = BoundMotionLibrary();
        checked_ = *gInner;
        checked_.SetVelocity = CheckedSetVelocity;
        checked_.SetDirection = CheckedSetDirection;
        checked_.Go = CheckedGo;
        checked_.Stop = CheckedStop;
        checked_.HaltAxis = CheckedHaltAxis;
        checked_.EnableAxis = CheckedEnableAxis;
        checked_.SetOperatingMode = CheckedSetOperatingMode;
        gRefused.clear();
        BindMotionLibrary(&checked_);
        lastCommanded_.clear();
        exempt_.clear();
        unresponsive_ = false;
    }

    // A look inside a simulated axis. The looks after the last event end the script, as checks,
    // so that `doz-scenario --check` shows that a replay comes to the same state.
    bool Snapshot(std::int16_t controller, std::int16_t axis, KtxAxisSnapshot& s) {
        if (KetrixAxisSnapshot(controller, axis, &s) < 0) return false;
        dumps_.push_back("dump axis " + std::to_string(controller) + " " + std::to_string(axis));
        dumps_.push_back("# CHECK: axis " + std::to_string(controller) + "." +
                         std::to_string(axis) + " position " + trace_text::Real(s.actualPosition) +
                         " command " + trace_text::Real(s.commandPosition) + " velocity " +
                         trace_text::Real(s.commandVelocity));
        return true;
    }

    bool Chance(int percent) { return Uniform(0, 99) < percent; }
    long Uniform(long low, long high) {
        return std::uniform_int_distribution<long>(low, high)(rng_);
    }

    void Record(const std::string& line) { script_.push_back(line); }
    // Writes the answers the running event needed so far and its line. `start` is written when
    // the main window's loop begins, before the events that run inside it.
    void Flush() {
        if (pending_.empty()) return;
        for (const std::string& a : answers_) Record(a);
        answers_.clear();
        Record(pending_);
        pending_.clear();
    }
    void Fail(const std::string& what) {
        if (failure_.empty()) failure_ = "event " + std::to_string(done_) + ": " + what;
    }

    // Runs one event, then writes the answers it needed and its own line to the script.
    void Event(const std::string& line, const std::function<void()>& action) {
        answers_.clear();
        dumps_.clear();
        pending_ = line;
        action();
        Flush();
        ++done_;
        for (const std::string& v : gVelocityFaults) Fail(v);
        gVelocityFaults.clear();
    }

    // The main window's modal loop: random events until the window ends or the soak is done.
    void RunMain(HWND main) {
        Flush();
        main_ = main;
        while (failure_.empty() && !headless::DialogEnded(main)) {
            if (done_ >= total_) {
                Event("close", [main] { headless::CloseBox(main); });
                break;
            }
            RandomEvent(main);
            // The message loop delivers what was posted before anything else happens.
            if (failure_.empty() && !headless::DialogEnded(main) && headless::PostedCount() > 0)
                Event("posted", [] { headless::DispatchPosted(); });
            // Also after a failure: the script ends with the state it left.
            if (!headless::DialogEnded(main)) CheckRunning();
        }
    }

    void RandomEvent(HWND main) {
        const long pick = Uniform(0, 999);
        if (pick < 250) return Move();
        if (pick < 500) {
            const DWORD ms = Chance(90) ? static_cast<DWORD>(Uniform(1, 120))
                                        : static_cast<DWORD>(Uniform(200, 3000));
            return Event("advance " + std::to_string(ms), [this, ms] {
                headless::Advance(ms);
                delivered_ += ms;
            });
        }
        if (pick < 530) return Event("tick", [] { headless::FireTimers(); });
        if (pick < 590) {
            const bool down = Chance(50);
            const UINT button = Chance(50) ? DOZ_BUTTON1 : DOZ_BUTTON2;
            const std::string word = button == DOZ_BUTTON1 ? "1" : "2";
            return Event((down ? "down " : "up ") + word, [down, button] {
                down ? headless::PressButtons(button) : headless::ReleaseButtons(button);
            });
        }
        if (pick < 730) return Click(main);
        if (pick < 780) return Menu(main);
        if (pick < 800) {
            const DWORD to = headless::Now() + static_cast<DWORD>(Uniform(1, 5000));
            return Event("clock " + std::to_string(to), [to] { headless::SetNow(to); });
        }
        if (pick < 860) return Fault();
        if (pick < 880) {
            const bool plugged = Chance(50);
            plugged_ = plugged;
            return Event(std::string("joystick plugged ") + (plugged ? "on" : "off"),
                         [this, plugged] {
                             headless::SetStickPlugged(plugged);
                             stickSince_ = delivered_;
                         });
        }
        if (pick < 890) return Event("timer fail 1", [] { headless::FailSetTimer(1); });
        return Move();
    }

    void Move() {
        UINT x = 32767, y = 32767;
        const long kind = Uniform(0, 9);
        if (kind >= 3) {
            x = static_cast<UINT>(Uniform(0, 65535));
            y = static_cast<UINT>(Uniform(0, 65535));
        } else if (kind >= 1) {  // inside the dead band of the default calibration
            x = static_cast<UINT>(Uniform(32767 - 2000, 32767 + 2000));
            y = static_cast<UINT>(Uniform(32767 - 2000, 32767 + 2000));
        }
        Event("move " + std::to_string(x) + " " + std::to_string(y), [this, x, y] {
            headless::MoveStick(x, y);
            stickSince_ = delivered_;
        });
    }

    void Click(HWND main) {
        static constexpr int kButtons[] = {IDC_X_ON,  IDC_X_OFF,  IDC_X_ZERO, IDC_Y_ON,
                                           IDC_Y_OFF, IDC_Y_ZERO, IDC_LEARN,  IDC_FORGET,
                                           IDC_CLEAR, IDC_REWIND, IDC_STOP,   IDC_RUN};
        // A fresh controller has every axis off: On comes more often, so that axes jog.
        const int id = Chance(30) ? (Chance(50) ? IDC_X_ON : IDC_Y_ON)
                                  : kButtons[Uniform(0, std::size(kButtons) - 1)];
        // The operator cannot click a disabled button.
        if (!headless::EnabledOf(GetDlgItem(main, id))) return Move();
        Event("click " + std::to_string(id), [main, id] { headless::ClickControl(main, id); });
    }

    void Menu(HWND main) {
        static constexpr UINT kCommands[] = {IDM_X_AXIS,
                                             IDM_Y_AXIS,
                                             IDM_JOYSTICK,
                                             IDM_CALIBRATE,
                                             IDM_AUTO_INIT,
                                             IDM_SAVE_AXES,
                                             IDM_CONTROLLER_INFO,
                                             IDM_SELECT_CONTROLLER,
                                             IDM_RESET,
                                             IDM_HELP_TOPICS,
                                             IDM_ABOUT};
        // Exit now and then: the program ends and starts again.
        const UINT id = Chance(3) ? IDM_EXIT : kCommands[Uniform(0, std::size(kCommands) - 1)];
        Event("menu " + std::to_string(id),
              [main, id] { headless::Deliver(main, WM_COMMAND, id, 0); });
    }

    void Fault() {
        const long kind = Uniform(0, 99);
        if (kind < 50) {
            static constexpr KtxOperation kOps[] = {
                KTX_OP_GO,          KTX_OP_SET_VELOCITY,  KTX_OP_GET_STATUS,    KTX_OP_GET_POSITION,
                KTX_OP_ENABLE_AXIS, KTX_OP_SET_DIRECTION, KTX_OP_MOVE_TO_POINT, KTX_OP_STOP};
            const KtxOperation op = kOps[Uniform(0, std::size(kOps) - 1)];
            const auto count = static_cast<std::uint32_t>(Uniform(1, 3));
            const auto code = static_cast<std::int16_t>(-Uniform(1, 9));
            return Event("sim fail " + std::string(KetrixOperationName(op)) + " " +
                             std::to_string(count) + " " + std::to_string(code),
                         [op, count, code] { KetrixFailNextCalls(op, count, code); });
        }
        if (kind < 60) {
            const bool on = Chance(40);
            return Event(std::string("sim unresponsive 0 ") + (on ? "on" : "off"), [this, on] {
                KetrixSetUnresponsive(0, on ? 1 : 0);
                // Nothing reaches a controller that does not answer, not even a rest command;
                // once it answers again, an axis may still have the motion it had.
                if (unresponsive_ && !on) {
                    for (std::int16_t axis = 1; axis <= 4; ++axis) exempt_.insert({0, axis});
                }
                unresponsive_ = on;
            });
        }
        if (kind < 75) {
            const auto n = static_cast<std::uint32_t>(Uniform(1, 5));
            const auto ms = static_cast<std::uint32_t>(Uniform(10, 600));
            return Event("sim slow-read 0 " + std::to_string(n) + " " + std::to_string(ms),
                         [n, ms] { KetrixDelayRead(0, n, ms); });
        }
        if (kind < 85) {  // a following-error fault on a jogged axis
            const auto axis = static_cast<std::int16_t>(Uniform(1, 2));
            return Event("sim ferror-offset 0 " + std::to_string(axis) + " 6000",
                         [axis] { KetrixSetFollowingErrorOffset(0, axis, 6000.0); });
        }
        Event("sim clear", [this] {
            KetrixClearFaults();
            if (unresponsive_) {
                for (std::int16_t axis = 1; axis <= 4; ++axis) exempt_.insert({0, axis});
            }
            unresponsive_ = false;
        });
    }

    // ---- Invariants.

    // The axes whose motion command was refused since the last call. A refused command may be
    // the one that would have stopped the axis: the program reports the error and does not repeat
    // it, so the axis may keep its motion until the program commands it again.
    std::set<AxisKey> TakeRefusals() {
        std::set<AxisKey> refused;
        for (const std::int16_t axis : gRefused) {
            for (const ketrix::ControllerSetup& c : ketrix::BuiltInControllers()) {
                for (std::size_t i = 0; i < c.axes.size(); ++i) {
                    const auto a = static_cast<std::int16_t>(i + 1);
                    if (c.number == gState.controllerId && (axis == 0 || axis == a))
                        refused.insert({c.number, a});
                }
            }
        }
        gRefused.clear();
        return refused;
    }

    // While the program runs, after every event.
    void CheckRunning() {
        // The status tick stays out only while an operation on every axis runs; once it returns
        // (no library dialog is open between events), `busy` is clear, unless a failed
        // reselection left no controller and the window closes.
        if (gState.busy != 0 && gState.hController > 0)
            Fail("busy is " + std::to_string(gState.busy) + " with no library dialog open");
        CheckMotion();
    }

    // An axis moves only while the stick, deflected beyond the dead band on it, commands it or
    // while playback runs. Once neither holds, it is at rest after one capture period (for the
    // capture to see the stick) and the time its controller takes to stop from full speed, counted
    // in delivered time (advance): a clock jump delivers nothing, so the program cannot act on it.
    void CheckMotion() {
        const std::set<AxisKey> refused = TakeRefusals();
        // The program has seen the stick as it is once a capture period has been delivered since
        // it last changed: a change undone between two polls is never seen.
        const bool seen = delivered_ - stickSince_ >= kCapturePeriodMs;
        const JOYINFO stick = headless::StickState();
        const auto deflected = [](UINT reading, const AxisSettings& a) {
            return std::llabs(static_cast<long long>(reading) - a.zero) > a.deadBand;
        };
        for (const ketrix::ControllerSetup& c : ketrix::BuiltInControllers()) {
            for (std::size_t i = 0; i < c.axes.size(); ++i) {
                const auto axis = static_cast<std::int16_t>(i + 1);
                const bool ours = gState.hController > 0 && c.number == gState.controllerId;
                const bool commanded = ours && (gState.running != 0 ||
                                                (plugged_ && axis == gState.xAxis.axis &&
                                                 deflected(stick.wXpos, gState.xAxis)) ||
                                                (plugged_ && axis == gState.yAxis.axis &&
                                                 deflected(stick.wYpos, gState.yAxis)));
                const AxisKey key{c.number, axis};
                KtxAxisSnapshot now{};
                if (!Snapshot(c.number, axis, now)) continue;
                if (now.commandVelocity != 0.0) ++movingChecks_;
                if (c.number == 0 && unresponsive_) continue;
                if (refused.count(key) != 0) {
                    exempt_.insert(key);
                } else if (commanded && seen) {
                    exempt_.erase(key);  // a fresh command went through
                }
                if (commanded) {
                    lastCommanded_[key] = delivered_;
                    continue;
                }
                if (exempt_.count(key) != 0) continue;
                const double stopMs = c.axes[i].maxVelocity / c.axes[i].deceleration * 1000.0;
                const double allowed = kCapturePeriodMs + std::ceil(stopMs);
                if (static_cast<double>(delivered_ - lastCommanded_[key]) <= allowed) continue;
                if (now.commandVelocity != 0.0) {
                    Fail("axis " + std::to_string(c.number) + "." + std::to_string(axis) +
                         " moves at " + std::to_string(now.commandVelocity) + " " +
                         std::to_string(delivered_ - lastCommanded_[key]) +
                         " ms after anything commanded it");
                }
            }
        }
    }

    // Once WinMain has returned: no dialog or box open, no tick for the ended window.
    void CheckEnded() {
        for (const AxisKey& key : TakeRefusals()) exempt_.insert(key);
        for (const std::string& t : templates_) {
            if (headless::FindDialog(t.c_str()) != nullptr)
                Fail("dialog " + t + " is still open after the program ended");
        }
        if (main_ != nullptr && headless::TimerRunning(main_, POLL_TIMER_ID))
            Fail("the status tick runs for a window that has ended");
        main_ = nullptr;
        // No axis is left moving: after the longest stop any axis needs, every one is at rest.
        double longest = 0.0;
        for (const ketrix::ControllerSetup& c : ketrix::BuiltInControllers()) {
            for (const KtxAxisParameters& p : c.axes)
                longest = std::max(longest, std::ceil(p.maxVelocity / p.deceleration * 1000.0));
        }
        const DWORD to = headless::Now() + static_cast<DWORD>(longest);
        Event("clock " + std::to_string(to), [to] { headless::SetNow(to); });
        for (const ketrix::ControllerSetup& c : ketrix::BuiltInControllers()) {
            for (std::size_t i = 0; i < c.axes.size(); ++i) {
                KtxAxisSnapshot s{};
                const auto axis = static_cast<std::int16_t>(i + 1);
                if (exempt_.count({c.number, axis}) != 0 || (c.number == 0 && unresponsive_))
                    continue;
                if (Snapshot(c.number, axis, s) && s.commandVelocity != 0.0) {
                    Fail("axis " + std::to_string(c.number) + "." + std::to_string(axis) +
                         " still moves at " + std::to_string(s.commandVelocity) +
                         " after the program ended");
                }
            }
        }
    }

    std::mt19937_64 rng_;
    std::uint64_t seed_;
    std::uint64_t total_;
    std::uint64_t done_ = 0;
    std::uint64_t delivered_ = 0;
    std::uint64_t stickSince_ = 0;  // delivered_ when the stick last changed
    std::uint64_t movingChecks_ = 0;
    std::uint64_t starts_ = 0;
    bool plugged_ = true;
    bool unresponsive_ = false;  // controller 0 answers nothing
    HWND main_ = nullptr;
    KtxApi checked_{};
    std::string failure_;
    std::vector<std::string> script_;
    std::vector<std::string> answers_;
    std::string pending_;
    std::vector<std::string> dumps_;
    std::set<std::string> templates_;
    std::map<AxisKey, std::uint64_t> lastCommanded_;
    std::set<AxisKey> exempt_;
};

TEST(Soak, RandomEventsKeepTheInvariants) {
    const std::uint64_t seed = EnvNumber("DOZ_SOAK_SEED", 4);
    const std::uint64_t events = EnvNumber("DOZ_SOAK_EVENTS", 3000);
    std::printf("soak: seed %llu, %llu events (DOZ_SOAK_SEED and DOZ_SOAK_EVENTS replay)\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(events));
    Soak soak(seed, events);
    const auto t0 = std::chrono::steady_clock::now();
    const std::string failure = soak.Run();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
            .count();
    std::printf("soak: %llu events in %lld ms; %llu starts, %llu axis checks found motion\n",
                static_cast<unsigned long long>(soak.Events()), static_cast<long long>(ms),
                static_cast<unsigned long long>(soak.Starts()),
                static_cast<unsigned long long>(soak.MovingChecks()));
    if (const char* path = std::getenv("DOZ_SOAK_SCRIPT"); path != nullptr && *path != '\0') {
        if (std::FILE* f = std::fopen(path, "w")) {
            std::fputs(soak.Script().c_str(), f);
            std::fclose(f);
        }
    }
    EXPECT_EQ(failure, "") << "seed " << seed << "; replay with doz-scenario:\n" << soak.Script();
    EXPECT_GE(soak.Events(), events);
}

}  // namespace
