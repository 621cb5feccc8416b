#include "tests/soak/soak.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/library_binding.h"
#include "app/winmain.h"
#include "core/program_state.h"
#include "core/resource_ids.h"
#include "lib/ketrix/config/controllers_file.h"
#include "lib/ketrix/simulator/simulator_faults.h"
#include "lib/plondu/axis_store.h"
#include "motion/motion_library.h"
#include "platform/headless/headless.h"
#include "platform/joystick.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/trace_text.h"
#include "platform/window.h"
#include "platform/window_class.h"
#include "settings/calibration.h"
#include "tests/soak/shrink.h"

namespace soak {

namespace {

constexpr UINT kCapturePeriodMs = 55;

// ---- The checking layer sits between the program and the simulator, on the bound table.

const KtxApi* gInner = nullptr;
KtxApi gChecked{};
// The operating mode the program last asked for, by handle and axis, whether or not the call went
// through: what the program believes the axis is doing.
std::map<std::pair<std::int16_t, std::int16_t>, std::int16_t> gModes;

// Velocities sent to an axis the stick jogs while the stick rests at its calibrated zero.
struct RestFault {
    std::string what;
    std::string check;  // the call as the scenario trace shows it
};
std::vector<RestFault> gRestFaults;
std::uint64_t gRestVelocities = 0;  // velocities the rest check saw, since the run began

// Axes whose motion command the controller refused (axis 0: every axis), since last asked.
std::vector<std::int16_t> gRefused;

std::int16_t Noted(std::int16_t axis, std::int16_t result) {
    if (result < 0) gRefused.push_back(axis);
    return result;
}

// Whether a velocity for `axis` can only be a jog from a stick at rest: the program has the axis
// in jog mode, no playback runs, and every record that jogs the axis reads its stick exactly at
// that record's zero. Asked of the stick and the records alone, not of the jogging arithmetic.
bool JoggedAtRest(std::int16_t handle, std::int16_t axis) {
    if (gState.hController <= 0 || handle != gState.hController || gState.running != 0)
        return false;
    const auto mode = gModes.find({handle, axis});
    if (mode == gModes.end() || mode->second != KTX_MODE_JOG) return false;
    const JOYINFO stick = headless::StickState();
    bool jogged = false;
    for (const auto& [record, reading] :
         {std::pair{&gState.xAxis, stick.wXpos}, std::pair{&gState.yAxis, stick.wYpos}}) {
        if (record->axis != axis) continue;
        if (static_cast<std::int64_t>(reading) != record->zero) return false;
        jogged = true;
    }
    return jogged;
}

std::int16_t CheckedSetVelocity(std::int16_t handle, std::int16_t axis, double velocity) {
    const bool atRest = JoggedAtRest(handle, axis);
    const std::int16_t result = gInner->SetVelocity(handle, axis, velocity);
    if (atRest) ++gRestVelocities;
    if (atRest && velocity != 0.0) {
        gRestFaults.push_back(
            {"KtxSetVelocity(" + std::to_string(handle) + ", " + std::to_string(axis) + ", " +
                 std::to_string(velocity) + ") with the stick at its calibrated zero",
             "KtxSetVelocity(" + std::to_string(handle) + ", " + std::to_string(axis) + ", " +
                 trace_text::Real(velocity) + ") = " + std::to_string(result)});
    }
    return Noted(axis, result);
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
    gModes[{handle, axis}] = mode;
    return Noted(axis, gInner->SetOperatingMode(handle, axis, reserved, mode));
}

// As the program binds it, with the checks in between.
void BindCheckedSimulator() {
    BindEmbeddedLibraries();
    gInner = BoundMotionLibrary();
    gChecked = *gInner;
    gChecked.SetVelocity = CheckedSetVelocity;
    gChecked.SetDirection = CheckedSetDirection;
    gChecked.Go = CheckedGo;
    gChecked.Stop = CheckedStop;
    gChecked.HaltAxis = CheckedHaltAxis;
    gChecked.EnableAxis = CheckedEnableAxis;
    gChecked.SetOperatingMode = CheckedSetOperatingMode;
    gRefused.clear();
    gModes.clear();
    BindMotionLibrary(&gChecked);
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

long long Num(const std::vector<std::string>& w, std::size_t i) {
    return i < w.size() ? std::strtoll(w[i].c_str(), nullptr, 10) : 0;
}

KtxOperation OperationNamed(const std::string& name) {
    for (int i = 0; i < KTX_OP_COUNT; ++i) {
        const auto op = static_cast<KtxOperation>(i);
        if (name == KetrixOperationName(op)) return op;
    }
    return KTX_OP_COUNT;
}

struct AxisKey {
    std::int16_t controller, axis;
    bool operator<(const AxisKey& o) const {
        return controller != o.controller ? controller < o.controller : axis < o.axis;
    }
};

std::string AxisName(const AxisKey& key) {
    return std::to_string(key.controller) + "." + std::to_string(key.axis);
}

// The longest time any built-in axis needs to stop from full speed.
DWORD LongestStopMs() {
    double longest = 0.0;
    for (const ketrix::ControllerSetup& c : ketrix::BuiltInControllers()) {
        for (const KtxAxisParameters& p : c.axes)
            longest = std::max(longest, std::ceil(p.maxVelocity / p.deceleration * 1000.0));
    }
    return static_cast<DWORD>(longest);
}

class Soak final : public headless::Driver {
  public:
    explicit Soak(const Options& options) : limitShare_(options.velocityLimitShare) {}

    Outcome Generate(std::uint64_t seed, std::uint64_t events) {
        generating_ = true;
        rng_.seed(seed);
        total_ = events;
        header_ = "# doz soak, seed " + std::to_string(seed) + "\n";
        Begin();
        while (!Stopped() && done_ < total_) {
            // The operator plugs the stick back in before starting again, mostly.
            if (!plugged_ && Chance(80)) Event("joystick plugged on");
            Start(nullptr);
        }
        return End();
    }

    Outcome Replay(const std::vector<Step>& steps) {
        generating_ = false;
        steps_ = &steps;
        Begin();
        while (!Stopped() && next_ < steps.size()) {
            const Step& step = steps[next_++];
            if (step.line == "start") {
                Start(&step);
            } else if (step.line.rfind("joystick plugged", 0) == 0) {
                Event(step.line, &step.answers);
            }
            // Anything else needs the main window, which is not open.
        }
        return End();
    }

    void RunDialog(HWND dialog, const char* templateName) override {
        if (std::string(templateName) == "MainDialog") return RunMain(dialog);
        if (Stopped()) return;
        if (!generating_) return ReplayDialog(dialog, templateName);
        // OK or Cancel as the operator would, then Esc and the close box if it is still open.
        Answer answer{templateName, 0, {}, {}};
        const auto act = [&](const char* word, void (*action)(HWND)) {
            answer.actions.emplace_back(word);
            action(dialog);
        };
        Chance(50) ? act("enter", headless::PressEnter) : act("escape", headless::PressEscape);
        if (!headless::DialogEnded(dialog)) act("escape", headless::PressEscape);
        if (!headless::DialogEnded(dialog)) act("close", headless::CloseBox);
        answers_.push_back(std::move(answer));
        if (!headless::DialogEnded(dialog))
            Fail("dialog",
                 std::string("dialog ") + templateName + " stays open after Esc and the close box");
    }

    int AnswerMessageBox(HWND, const char* text, const char* caption, UINT type) override {
        if (Stopped()) return IDCANCEL;
        if (!generating_) {
            if (boxes_.empty()) {
                offScript_ = true;
                return IDCANCEL;
            }
            const Answer answer = boxes_.front();
            boxes_.pop_front();
            for (const std::string& line : answer.during) MoveWhileOpen(line);
            return answer.box;
        }
        // Calibration: the operator mostly moves the stick as each prompt asks.
        std::vector<std::string> during;
        if (std::string(caption) == kCalibrationCaption && Chance(80)) {
            for (int step = 0; step < 4; ++step) {
                if (std::string(text) != kCalibrationPrompts[step]) continue;
                const long low = step == 1 ? 0 : step == 2 ? 65535 - 3000 : 32767 - 3000;
                const long high = step == 1 ? 3000 : step == 2 ? 65535 : 32767 + 3000;
                during.push_back("move " + std::to_string(Uniform(low, high)) + " " +
                                 std::to_string(Uniform(low, high)));
                MoveWhileOpen(during.back());
            }
        }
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
        answers_.push_back({"", answer, {}, during});
        return answer;
    }

  private:
    bool Stopped() const { return !failure_.empty() || offScript_ || exhausted_; }

    void Begin() {
        ResetProgramState();
        headless::Reset();
        // Each run starts with no axis store, as doz-scenario's scratch folder does.
        std::error_code ec;
        std::filesystem::remove(PlonduAxisStorePath(), ec);
        gRestFaults.clear();
        gRestVelocities = 0;
        headless::SetDriver(this);
    }

    Outcome End() {
        headless::SetDriver(nullptr);
        headless::Reset();
        Outcome out;
        out.invariant = invariant_;
        out.failure = failure_;
        out.offScript = offScript_;
        out.steps = std::move(recorded_);
        if (!generating_ && steps_ != nullptr) {
            // The steps this replay ran, up to the failure.
            out.steps.assign(steps_->begin(), steps_->begin() + static_cast<std::ptrdiff_t>(next_));
        }
        out.script = header_;
        for (const std::string& line : script_) out.script += line + "\n";
        for (const std::string& line : finalChecks_) out.script += line + "\n";
        for (const std::string& line : dumps_) out.script += line + "\n";
        if (!failure_.empty()) out.script += "# soak failure at " + failure_ + "\n";
        out.events = done_;
        out.starts = starts_;
        out.movingChecks = movingChecks_;
        out.restVelocities = gRestVelocities;
        return out;
    }

    // A new process: a fresh simulator without faults and the program state afresh. The scenario
    // runner keeps the state of an earlier start, so the script sets what start-up does not.
    void Start(const Step* step) {
        if (starts_ > 0) {
            ResetProgramState();
            for (const char* line :
                 {"set busy 0", "set running 0", "set pointTotal 0", "set xStatus 0",
                  "set yStatus 0", "set hController 0", "set controllerId 0"}) {
                script_.emplace_back(line);
            }
        }
        Event("library simulator", nullptr, true);
        ++starts_;
        const bool ended = Event("start", step ? &step->answers : nullptr);
        if (ended && !Stopped()) CheckEnded();
    }

    // ---- Running an event: the same in a random run and a replay.

    // Runs one event and writes it to the script, with the answers it needed in front of it. In
    // a replay the step's answers are queued first; in a random run they are chosen as the
    // program asks and written when the event's line is (for `start`, when the main window's loop
    // begins). Answers for the message loop's `posted` belong to the step before it.
    bool Event(const std::string& spec, const std::vector<Answer>* queued = nullptr,
               bool derived = false) {
        answers_.clear();
        dumps_.clear();
        if (queued != nullptr) {
            for (const Answer& a : *queued) {
                WriteAnswer(a);
                if (a.dialog.empty())
                    boxes_.push_back(a);
                else
                    dialogs_[a.dialog].push_back(a.actions);
            }
        }
        pendingSpec_ = spec;
        pendingDerived_ = derived;
        pending_ = Concrete(spec);
        answersAt_ = script_.size();
        const bool ran = Execute(spec);
        Flush();
        if (!answers_.empty() && !recorded_.empty()) {
            // Answers the program needed after this event's line was written (the main window's
            // loop had ended): queued before the last event, after what it needed itself.
            for (Answer& a : answers_) {
                script_.insert(script_.begin() + static_cast<std::ptrdiff_t>(lastLine_),
                               AnswerLines(a).begin(), AnswerLines(a).end());
                lastLine_ += AnswerLines(a).size();
                recorded_.back().answers.push_back(std::move(a));
            }
            answers_.clear();
        }
        ++done_;
        for (const RestFault& r : gRestFaults) {
            if (Fail("rest", r.what)) {
                finalChecks_.push_back("# CHECK: " + r.check);
                RecordChecks();
            }
        }
        gRestFaults.clear();
        return ran;
    }

    static std::vector<std::string> AnswerLines(const Answer& a) {
        if (a.dialog.empty()) {
            // The moves follow the line of the event that opened the box, in the order boxes open.
            return {"answer msgbox " + std::to_string(a.box) +
                    (a.during.empty() ? "" : " after " + std::to_string(a.during.size()))};
        }
        std::vector<std::string> lines{"answer dialog " + a.dialog};
        for (const std::string& action : a.actions) lines.push_back("  " + action);
        lines.emplace_back("end");
        return lines;
    }
    void WriteAnswer(const Answer& a) {
        for (std::string& line : AnswerLines(a)) script_.push_back(std::move(line));
    }

    // Writes the answers the running event needed so far, then its line.
    void Flush() {
        if (pending_.empty()) return;
        std::vector<std::string> lines;
        for (const Answer& a : answers_) {
            for (std::string& line : AnswerLines(a)) lines.push_back(std::move(line));
        }
        script_.insert(script_.begin() + static_cast<std::ptrdiff_t>(answersAt_), lines.begin(),
                       lines.end());
        lastLine_ = script_.size();
        script_.push_back(pending_);
        script_.insert(script_.end(), during_.begin(), during_.end());
        during_.clear();
        if (generating_ && pendingSpec_ == "posted") {
            if (!recorded_.empty()) {
                auto& into = recorded_.back().answers;
                into.insert(into.end(), answers_.begin(), answers_.end());
            }
        } else if (generating_ && !pendingDerived_) {
            recorded_.push_back({answers_, pendingSpec_});
        }
        answers_.clear();
        pending_.clear();
    }

    // The script line of an event.
    static std::string Concrete(const std::string& spec) {
        if (spec.rfind("clock +", 0) == 0) {
            const auto by = static_cast<DWORD>(std::strtoul(spec.c_str() + 7, nullptr, 10));
            return "clock " + std::to_string(headless::Now() + by);
        }
        return spec;
    }

    // Whether an event can happen now: a click needs its button enabled, since the operator
    // cannot click a disabled one.
    static bool CanHappen(const std::string& spec, HWND main) {
        if (spec.rfind("click ", 0) != 0) return true;
        const int id = static_cast<int>(std::strtol(spec.c_str() + 6, nullptr, 10));
        return headless::EnabledOf(GetDlgItem(main, id));
    }

    // Does what the event says. False for `start` when the main window did not end by the
    // program's own doing (the steps ran out, or a check failed inside it).
    bool Execute(const std::string& spec) {
        const std::vector<std::string> w = Words(spec);
        const std::string& what = w[0];
        const std::string second = w.size() > 1 ? w[1] : "";
        if (what == "start") {
            captureSawPlugged_ = plugged_;  // the capture starts with the stick as it is
            char commandLine[] = "";
            WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL);
            return !Stopped();
        }
        if (what == "library") {
            BindCheckedSimulator();
            lastCommanded_.clear();
            exempt_.clear();
            unresponsive_ = false;
        } else if (what == "move") {
            headless::MoveStick(static_cast<UINT>(Num(w, 1)), static_cast<UINT>(Num(w, 2)));
            stickSince_ = delivered_;
        } else if (what == "advance") {
            const auto ms = static_cast<DWORD>(Num(w, 1));
            headless::Advance(ms);
            delivered_ += ms;
        } else if (what == "tick") {
            headless::FireTimers();
        } else if (what == "down" || what == "up") {
            const UINT button = second == "1" ? DOZ_BUTTON1 : DOZ_BUTTON2;
            what == "down" ? headless::PressButtons(button) : headless::ReleaseButtons(button);
        } else if (what == "click") {
            headless::ClickControl(main_, static_cast<int>(Num(w, 1)));
        } else if (what == "menu") {
            headless::Deliver(main_, WM_COMMAND, static_cast<WPARAM>(Num(w, 1)), 0);
        } else if (what == "clock") {
            headless::SetNow(static_cast<DWORD>(std::strtoul(pending_.c_str() + 6, nullptr, 10)));
        } else if (what == "close") {
            headless::CloseBox(main_);
        } else if (what == "posted") {
            headless::DispatchPosted();
        } else if (what == "joystick") {
            const bool was = plugged_;
            plugged_ = w[2] == "on";
            headless::SetStickPlugged(plugged_);
            stickSince_ = delivered_;
            if (plugged_ && !was) pluggedSince_ = delivered_;
            // A capture that has not polled since the stick came back saw it lost all along: it
            // reports no loss now, so an axis jogged from a direct read of the stick meanwhile
            // (after a calibration) keeps its command until the program commands it again.
            if (was && !plugged_ && !captureSawPlugged_ && gState.hController > 0) {
                exempt_.insert({gState.controllerId, gState.xAxis.axis});
                exempt_.insert({gState.controllerId, gState.yAxis.axis});
            }
            if (!plugged_) captureSawPlugged_ = false;
        } else if (what == "timer") {
            headless::FailSetTimer(static_cast<int>(Num(w, 2)));
        } else if (what == "sim") {
            Simulate(w);
        }
        return true;
    }

    void Simulate(const std::vector<std::string>& w) {
        const std::string& kind = w[1];
        if (kind == "fail") {
            KetrixFailNextCalls(OperationNamed(w[2]), static_cast<std::uint32_t>(Num(w, 3)),
                                static_cast<std::int16_t>(Num(w, 4)));
        } else if (kind == "unresponsive") {
            const bool on = w[3] == "on";
            KetrixSetUnresponsive(0, on ? 1 : 0);
            // Nothing reaches a controller that does not answer, not even a rest command; once it
            // answers again, an axis may still have the motion it had.
            if (unresponsive_ && !on) ExemptController0();
            unresponsive_ = on;
        } else if (kind == "slow-read") {
            KetrixDelayRead(0, static_cast<std::uint32_t>(Num(w, 3)),
                            static_cast<std::uint32_t>(Num(w, 4)));
        } else if (kind == "ferror-offset") {
            KetrixSetFollowingErrorOffset(0, static_cast<std::int16_t>(Num(w, 3)), 6000.0);
        } else if (kind == "clear") {
            KetrixClearFaults();
            if (unresponsive_) ExemptController0();
            unresponsive_ = false;
        }
    }

    // A stick move while a message box is open; written after the line of the event that opened
    // the box, which is where the scenario runner takes the lines an `after N` answer runs.
    void MoveWhileOpen(const std::string& line) {
        const std::vector<std::string> w = Words(line);
        headless::MoveStick(static_cast<UINT>(Num(w, 1)), static_cast<UINT>(Num(w, 2)));
        stickSince_ = delivered_;
        during_.push_back(line);
    }

    void ExemptController0() {
        for (std::int16_t axis = 1; axis <= 4; ++axis) exempt_.insert({0, axis});
    }

    void ReplayDialog(HWND dialog, const char* templateName) {
        auto queued = dialogs_.find(templateName);
        if (queued == dialogs_.end() || queued->second.empty()) {
            offScript_ = true;
            return;
        }
        const std::vector<std::string> actions = std::move(queued->second.front());
        queued->second.pop_front();
        for (const std::string& action : actions) {
            if (headless::DialogEnded(dialog)) break;
            if (action == "enter")
                headless::PressEnter(dialog);
            else if (action == "escape")
                headless::PressEscape(dialog);
            else
                headless::CloseBox(dialog);
        }
        if (!headless::DialogEnded(dialog)) offScript_ = true;
    }

    // The main window's modal loop: events until the window ends, the run is done or the steps
    // run out.
    void RunMain(HWND main) {
        Flush();
        main_ = main;
        while (!Stopped() && !headless::DialogEnded(main)) {
            std::size_t before = recorded_.size();
            if (generating_) {
                if (done_ >= total_) {
                    Event("close");
                } else {
                    RandomEvent(main);
                }
            } else {
                if (next_ >= steps_->size()) {
                    exhausted_ = true;
                    break;
                }
                const Step& step = (*steps_)[next_++];
                if (step.line == "start" || !CanHappen(step.line, main)) continue;
                Event(step.line, &step.answers);
                stepSpec_ = step.line;
            }
            if (generating_) stepSpec_ = recorded_.size() > before ? recorded_.back().line : "";
            if (offScript_) break;
            // The message loop delivers what was posted before anything else happens.
            if (!Stopped() && !headless::DialogEnded(main) && headless::PostedCount() > 0)
                Event("posted");
            if (offScript_) break;
            // Also after a failure: the script ends with the state it left.
            if (!headless::DialogEnded(main)) CheckRunning(main);
            stepSpec_.clear();
        }
    }

    // ---- Random events.

    bool Chance(int percent) { return Uniform(0, 99) < percent; }
    long Uniform(long low, long high) {
        return std::uniform_int_distribution<long>(low, high)(rng_);
    }

    void RandomEvent(HWND main) {
        const long pick = Uniform(0, 999);
        if (pick < 250) return Move();
        if (pick < 500) {
            const long ms = Chance(90) ? Uniform(1, 120) : Uniform(200, 3000);
            return (void)Event("advance " + std::to_string(ms));
        }
        if (pick < 530) return (void)Event("tick");
        if (pick < 590) {
            const bool down = Chance(50);
            return (void)Event(std::string(down ? "down " : "up ") + (Chance(50) ? "1" : "2"));
        }
        if (pick < 730) return Click(main);
        if (pick < 780) return Menu();
        if (pick < 800) return (void)Event("clock +" + std::to_string(Uniform(1, 5000)));
        if (pick < 860) return Fault();
        if (pick < 880)
            return (void)Event(std::string("joystick plugged ") + (Chance(50) ? "on" : "off"));
        if (pick < 890) return (void)Event("timer fail 1");
        Move();
    }

    void Move() {
        long x = 32767, y = 32767;
        const long kind = Uniform(0, 11);
        // Exactly at the calibrated rest of an axis, the other one there or anywhere: a stick
        // left at rest must command nothing, whatever the dead band.
        const auto rest = [](const AxisSettings& a) {
            return static_cast<long>(std::clamp<std::int32_t>(a.zero, 0, 65535));
        };
        if (kind >= 10) {
            const bool both = Chance(50);
            x = both || kind == 10 ? rest(gState.xAxis) : Uniform(0, 65535);
            y = both || kind == 11 ? rest(gState.yAxis) : Uniform(0, 65535);
        } else if (kind >= 3) {
            x = Uniform(0, 65535);
            y = Uniform(0, 65535);
        } else if (kind >= 1) {  // inside the dead band of the default calibration
            x = Uniform(32767 - 2000, 32767 + 2000);
            y = Uniform(32767 - 2000, 32767 + 2000);
        }
        Event("move " + std::to_string(x) + " " + std::to_string(y));
    }

    void Click(HWND main) {
        static constexpr int kButtons[] = {IDC_X_ON,  IDC_X_OFF,  IDC_X_ZERO, IDC_Y_ON,
                                           IDC_Y_OFF, IDC_Y_ZERO, IDC_LEARN,  IDC_FORGET,
                                           IDC_CLEAR, IDC_REWIND, IDC_STOP,   IDC_RUN};
        // A fresh controller has every axis off: On comes more often, so that axes jog.
        const int id = Chance(30) ? (Chance(50) ? IDC_X_ON : IDC_Y_ON)
                                  : kButtons[Uniform(0, std::size(kButtons) - 1)];
        const std::string spec = "click " + std::to_string(id);
        if (!CanHappen(spec, main)) return Move();
        Event(spec);
    }

    void Menu() {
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
        Event("menu " + std::to_string(id));
    }

    void Fault() {
        const long kind = Uniform(0, 99);
        if (kind < 50) {
            static constexpr KtxOperation kOps[] = {
                KTX_OP_GO,          KTX_OP_SET_VELOCITY,  KTX_OP_GET_STATUS,    KTX_OP_GET_POSITION,
                KTX_OP_ENABLE_AXIS, KTX_OP_SET_DIRECTION, KTX_OP_MOVE_TO_POINT, KTX_OP_STOP};
            const KtxOperation op = kOps[Uniform(0, std::size(kOps) - 1)];
            const long count = Uniform(1, 3);
            const long code = -Uniform(1, 9);
            return (void)Event("sim fail " + std::string(KetrixOperationName(op)) + " " +
                               std::to_string(count) + " " + std::to_string(code));
        }
        if (kind < 60)
            return (void)Event(std::string("sim unresponsive 0 ") + (Chance(40) ? "on" : "off"));
        if (kind < 75) {
            const long n = Uniform(1, 5);
            const long ms = Uniform(10, 600);
            return (void)Event("sim slow-read 0 " + std::to_string(n) + " " + std::to_string(ms));
        }
        if (kind < 85)  // a following-error fault on a jogged axis
            return (void)Event("sim ferror-offset 0 " + std::to_string(Uniform(1, 2)) + " 6000");
        Event("sim clear");
    }

    // ---- Invariants.

    // Keeps the first failure; true when this one is it.
    bool Fail(const std::string& invariant, const std::string& what) {
        if (!failure_.empty()) return false;
        invariant_ = invariant;
        failure_ = "event " + std::to_string(done_) + ": " + what;
        return true;
    }

    // A look inside a simulated axis. The looks after the last event end the script, as checks,
    // so that `doz-scenario --check` shows that a replay comes to the same state.
    bool Snapshot(std::int16_t controller, std::int16_t axis, KtxAxisSnapshot& s) {
        if (KetrixAxisSnapshot(controller, axis, &s) < 0) return false;
        const std::vector<std::string> lines = AxisChecks(controller, axis, s);
        dumps_.insert(dumps_.end(), lines.begin(), lines.end());
        return true;
    }
    static std::vector<std::string> AxisChecks(std::int16_t controller, std::int16_t axis,
                                               const KtxAxisSnapshot& s) {
        return {"dump axis " + std::to_string(controller) + " " + std::to_string(axis),
                "# CHECK: axis " + std::to_string(controller) + "." + std::to_string(axis) +
                    " position " + trace_text::Real(s.actualPosition) + " command " +
                    trace_text::Real(s.commandPosition) + " velocity " +
                    trace_text::Real(s.commandVelocity)};
    }

    // No axis ever moves faster than its controller's limit for it, whatever the program sends:
    // the controller keeps the limit, not the program. The soak never edits axis parameters, so
    // the limit is the built-in one.
    void CheckSpeed(const ketrix::ControllerSetup& c, std::size_t i, const KtxAxisSnapshot& s) {
        const double limit = c.axes[i].maxVelocity * limitShare_;
        const auto axis = static_cast<std::int16_t>(i + 1);
        if (std::fabs(s.commandVelocity) <= limit) return;
        if (Fail("velocity", "axis " + AxisName({c.number, axis}) + " moves at " +
                                 std::to_string(s.commandVelocity) + ", beyond its limit " +
                                 std::to_string(limit))) {
            const std::vector<std::string> lines = AxisChecks(c.number, axis, s);
            finalChecks_.insert(finalChecks_.end(), lines.begin(), lines.end());
        }
    }

    // Writes fields of the program state as checks, in the order `dump state` prints them.
    void StateDump(const std::vector<std::pair<std::string, long long>>& fields) {
        std::string dump = "dump state";
        for (const auto& [name, value] : fields) dump += " " + name;
        finalChecks_.push_back(dump);
        for (const auto& [name, value] : fields)
            finalChecks_.push_back("# CHECK: state " + name + " = " + std::to_string(value));
    }

    // The program state's fields that a failure is about.
    void StateChecks(bool busy, bool points) {
        std::vector<std::pair<std::string, long long>> fields{{"hController", gState.hController}};
        if (busy) fields.emplace_back("busy", gState.busy);
        fields.emplace_back("running", gState.running);
        if (points) fields.emplace_back("pointTotal", gState.pointTotal);
        StateDump(fields);
    }

    // The jogged axes and what their stick's rest is.
    void RecordChecks() {
        std::vector<std::pair<std::string, long long>> fields{{"hController", gState.hController}};
        for (const auto& [name, record] :
             {std::pair{"xAxis", &gState.xAxis}, std::pair{"yAxis", &gState.yAxis}}) {
            fields.emplace_back(std::string(name) + ".axis", record->axis);
            fields.emplace_back(std::string(name) + ".zero", record->zero);
            fields.emplace_back(std::string(name) + ".deadBand", record->deadBand);
        }
        fields.emplace_back("running", gState.running);
        StateDump(fields);
    }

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

    // While the main window is open, after every event.
    void CheckRunning(HWND main) {
        // The status tick stays out only while an operation on every axis runs; once it returns
        // (no library dialog is open between events), `busy` is clear, unless a failed
        // reselection left no controller and the window closes.
        if (gState.busy != 0 && gState.hController > 0 &&
            Fail("busy", "busy is " + std::to_string(gState.busy) + " with no library dialog open"))
            StateChecks(true, false);
        CheckPlayback(main);
        CheckTimers();
        CheckMotion();
    }

    // Playback runs only with a controller and a list of points being played, never past its
    // end, and not after Stop or a reset.
    void CheckPlayback(HWND main) {
        const bool stopped = stepSpec_ == "click " + std::to_string(IDC_STOP) ||
                             stepSpec_ == "menu " + std::to_string(IDM_RESET);
        if (gState.running == 0) return;
        std::string why;
        if (gState.hController <= 0) {
            why = "with no controller";
        } else if (gState.pointTotal == 0) {
            why = "with no points";
        } else if (const long index = std::strtol(
                       headless::TextOf(GetDlgItem(main, IDC_INDEX)).c_str(), nullptr, 10);
                   index < 0 || static_cast<std::uint32_t>(index) > gState.pointTotal) {
            why = "at point " + std::to_string(index) + " of " + std::to_string(gState.pointTotal);
        } else if (stopped) {
            why = "after " + stepSpec_;
        }
        if (!why.empty() && Fail("running", "playback runs " + why)) StateChecks(false, true);
    }

    // No timer (a window's or a joystick capture's poll) runs for a window that is gone.
    void CheckTimers() {
        for (const headless::TimerEntry& t : headless::Timers()) {
            if (!headless::IsAlive(t.window)) {
                Fail("timer", std::string(t.joystickPoll ? "the joystick poll" : "timer ") +
                                  (t.joystickPoll ? "" : std::to_string(t.id)) +
                                  " runs for a window that no longer exists");
            }
        }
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
        if (plugged_ && delivered_ - pluggedSince_ >= kCapturePeriodMs) captureSawPlugged_ = true;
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
                CheckSpeed(c, i, now);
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
                    Fail("motion", "axis " + AxisName(key) + " moves at " +
                                       std::to_string(now.commandVelocity) + " " +
                                       std::to_string(delivered_ - lastCommanded_[key]) +
                                       " ms after anything commanded it");
                }
            }
        }
    }

    // Once WinMain has returned: no window left (no dialog or box open), no timer, playback not
    // running, and after the longest stop any axis needs, every axis at rest.
    void CheckEnded() {
        for (const AxisKey& key : TakeRefusals()) exempt_.insert(key);
        for (HWND w : headless::LiveWindows()) {
            Fail("end", "window " + headless::WindowName(w) + " (" + headless::ClassOf(w) +
                            ") is still open after the program ended");
        }
        CheckTimers();
        if (gState.running != 0 && Fail("running", "playback runs after the program ended"))
            StateChecks(false, false);
        main_ = nullptr;
        Event("clock +" + std::to_string(LongestStopMs()), nullptr, true);
        for (const ketrix::ControllerSetup& c : ketrix::BuiltInControllers()) {
            for (std::size_t i = 0; i < c.axes.size(); ++i) {
                KtxAxisSnapshot s{};
                const auto axis = static_cast<std::int16_t>(i + 1);
                if (!Snapshot(c.number, axis, s)) continue;
                CheckSpeed(c, i, s);
                if (exempt_.count({c.number, axis}) != 0 || (c.number == 0 && unresponsive_))
                    continue;
                if (s.commandVelocity != 0.0) {
                    Fail("end motion", "axis " + AxisName({c.number, axis}) + " still moves at " +
                                           std::to_string(s.commandVelocity) +
                                           " after the program ended");
                }
            }
        }
    }

    // The run.
    double limitShare_;
    bool generating_ = true;
    std::mt19937_64 rng_;
    std::uint64_t total_ = 0;
    const std::vector<Step>* steps_ = nullptr;
    std::size_t next_ = 0;
    std::deque<Answer> boxes_;
    std::map<std::string, std::deque<std::vector<std::string>>> dialogs_;
    bool exhausted_ = false;
    bool offScript_ = false;

    // What the script holds.
    std::string header_;
    std::vector<std::string> script_;
    std::vector<std::string> finalChecks_;
    std::vector<std::string> dumps_;
    std::vector<Step> recorded_;
    std::vector<Answer> answers_;      // taken by the running event, not yet written
    std::vector<std::string> during_;  // moves made while its message boxes were open
    std::string pending_;              // the running event's line, not yet written
    std::string pendingSpec_;
    bool pendingDerived_ = false;
    std::string stepSpec_;       // the step just run in the main window's loop  // a line the soak
                                 // writes itself, not a step
    std::size_t answersAt_ = 0;  // where the running event's answers go
    std::size_t lastLine_ = 0;   // where the last event's line is

    // What the checks follow.
    std::uint64_t done_ = 0;
    std::uint64_t delivered_ = 0;
    std::uint64_t stickSince_ = 0;  // delivered_ when the stick last changed
    std::uint64_t movingChecks_ = 0;
    std::uint64_t starts_ = 0;
    bool plugged_ = true;
    std::uint64_t pluggedSince_ = 0;  // delivered_ when the stick was last plugged back in
    bool captureSawPlugged_ = true;   // the capture has polled since then
    bool unresponsive_ = false;       // controller 0 answers nothing
    HWND main_ = nullptr;
    std::string invariant_;
    std::string failure_;
    std::map<AxisKey, std::uint64_t> lastCommanded_;
    std::set<AxisKey> exempt_;
};

}  // namespace

Outcome Generate(std::uint64_t seed, std::uint64_t events, const Options& options) {
    Soak soak(options);
    return soak.Generate(seed, events);
}

Outcome Replay(const std::vector<Step>& steps, const Options& options) {
    Soak soak(options);
    return soak.Replay(steps);
}

Shrunk ShrinkFailure(const Outcome& failed, const Options& options, std::size_t maxReplays,
                     std::chrono::milliseconds budget) {
    Shrunk shrunk;
    const auto deadline = std::chrono::steady_clock::now() + budget;
    const auto sameFailure = [&](const Outcome& o) {
        return !o.offScript && o.invariant == failed.invariant;
    };
    const Outcome again = Replay(failed.steps, options);
    shrunk.replays = 1;
    shrunk.reproduced = sameFailure(again);
    if (!shrunk.reproduced) {
        shrunk.outcome = failed;
        return shrunk;
    }
    const auto fails = [&](const std::vector<Step>& candidate) -> std::optional<std::size_t> {
        const Outcome o = Replay(candidate, options);
        if (!sameFailure(o)) return std::nullopt;
        // The replay stops at the failure: the steps after it are not needed.
        return o.steps.size();
    };
    ShrinkResult<Step> result =
        Shrink(again.steps, fails, maxReplays > 0 ? maxReplays - 1 : 0, deadline);
    shrunk.replays += result.tries;
    shrunk.minimal = result.minimal;
    // Then the answers the steps queue, one at a time: an answer no box or dialog takes, or one
    // whose going changes nothing the failure needs, goes.
    std::vector<Step> units = std::move(result.units);
    for (std::size_t i = units.size(); i-- > 0;) {
        for (std::size_t j = units[i].answers.size(); j-- > 0;) {
            if (shrunk.replays >= maxReplays || std::chrono::steady_clock::now() >= deadline) {
                shrunk.minimal = false;
                break;
            }
            std::vector<Step> candidate = units;
            candidate[i].answers.erase(candidate[i].answers.begin() +
                                       static_cast<std::ptrdiff_t>(j));
            ++shrunk.replays;
            if (const auto needed = fails(candidate); needed && *needed == candidate.size())
                units = std::move(candidate);
        }
    }
    shrunk.outcome = Replay(units, options);
    ++shrunk.replays;
    return shrunk;
}

}  // namespace soak
