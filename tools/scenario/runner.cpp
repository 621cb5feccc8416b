// The run: a script's lines one by one, nested in the modal loops they open, with the answers
// queued for dialogs and message boxes and the limits that stop a runaway run.
#include "tools/scenario/runner.h"

#include <cctype>

#include "core/program_state.h"
#include "lib/ketrix/simulator/simulator.h"
#include "lib/ketrix/testing/recording_fake.h"
#include "lib/plondu/axis_store.h"
#include "lib/plondu/plondu.h"
#include "motion/dialog_library.h"
#include "motion/motion_library.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "tools/scenario/runner_internal.h"

namespace scenario {

namespace detail {

namespace {

// Modal loops (dialogs and message boxes opened while a script line runs) nest at most this deep.
constexpr int kMaxModalDepth = 32;
// An hour of the script's clock in one `advance`: far beyond any scenario, and still walked
// through in seconds with the status tick running.
constexpr DWORD kMaxAdvanceMs = 3'600'000;

// The dialog library keeps the about box's note from one call to the next; it is the program's,
// set as the program shows the box, and goes with the run.
void ForgetAboutNote() {
    PlonduLibrary()->SetAboutNote(nullptr);
}

}  // namespace

RunResult Runner::Go() {
    ResetProgramState();
    headless::Reset();
    headless::SetTrace([this](const std::string& line) { Record(line); });
    headless::SetDriver(this);
    KtxRecordingFake::Instance().Reset();
    // The simulator and the axis store read nothing of the user's own configuration.
    KetrixSetConfigurationPath((scratch_ / "controllers.ini").string().c_str());
    PlonduSetAxisStorePath((scratch_ / "axes.ini").string().c_str());
    UseFake();
    BindDialogLibrary(TracedDialogLibrary(PlonduLibrary()));
    ForgetAboutNote();
    try {
        while (pc_ < script_.lines.size()) Step();
    } catch (const ScriptError& e) {
        result_.errors.push_back(e.what());
    }
    if (traceFull_ && result_.errors.empty()) result_.errors.push_back(TraceFullMessage());
    headless::SetDriver(nullptr);
    headless::SetTrace(nullptr);
    KetrixSetConfigurationPath(nullptr);
    PlonduSetAxisStorePath(nullptr);
    // Nothing of the run outlives it, so a leak check after a run sees only what leaked.
    ResetProgramState();
    headless::Reset();
    UseFake();
    KetrixEndSimulator();
    KtxRecordingFake::Instance().Reset();
    ForgetAboutNote();
    return std::move(result_);
}

void Runner::RunDialog(HWND dialog, const char* templateName) {
    auto queued = dialogAnswers_.find(templateName);
    if (queued != dialogAnswers_.end() && !queued->second.empty()) {
        DialogAnswer answer = std::move(queued->second.front());
        queued->second.pop_front();
        RunEventsFirst(answer.eventsFirst);
        for (const Line& action : answer.actions) DialogAction(dialog, action);
        if (!headless::DialogEnded(dialog)) {
            Unanswered(std::string("the answer left dialog ") + templateName + " open");
        }
        return;
    }
    if (std::string(templateName) != "MainDialog")
        Unanswered(std::string("unexpected dialog ") + templateName + " (no answer queued)");
    while (pc_ < script_.lines.size() && !headless::DialogEnded(dialog)) Step();
}

int Runner::AnswerMessageBox(HWND, const char* text, const char* caption, UINT) {
    if (boxAnswers_.empty())
        Unanswered("unexpected message box " + headless::Quote(caption) + ": " +
                   headless::Quote(text));
    const MessageBoxAnswer answer = boxAnswers_.front();
    boxAnswers_.pop_front();
    RunEventsFirst(answer.eventsFirst);
    headless::Trace("(answered " + std::to_string(answer.answer) + ")");
    return answer.answer;
}

// Keeps a trace line. A run that outgrows the limit (a runaway loop) is stopped where it is.
void Runner::Record(const std::string& line) {
    if (traceFull_) return;
    if (result_.trace.size() >= maxTraceLines_) {
        traceFull_ = true;
        throw ScriptError(TraceFullMessage());
    }
    result_.trace.push_back(line);
}

std::string Runner::TraceFullMessage() const {
    return "the trace passed " + std::to_string(maxTraceLines_) + " lines: the run is stopped";
}

// Ends the run: a made-up answer would only lead the program on (a start-up that offers the
// selection again after each one that opened no controller would never end).
void Runner::Unanswered(const std::string& what) {
    headless::Trace("ERROR: " + what);
    throw ScriptError(what);
}

void Runner::RunEventsFirst(int count) {
    for (int i = 0; i < count; ++i) {
        if (pc_ >= script_.lines.size()) throw ScriptError("the script ends inside a modal loop");
        Step();
    }
}

// Lines that belong to an `answer dialog` block are indented under it and end with `end`.
std::vector<Line> Runner::TakeBlock() {
    std::vector<Line> block;
    while (pc_ < script_.lines.size()) {
        const Line& l = script_.lines[pc_++];
        if (l.words[0] == "end") return block;
        block.push_back(l);
    }
    throw ScriptError("'answer dialog' without 'end'");
}

void Runner::UseFake() {
    simulatorInUse_ = false;
    BindMotionLibrary(TracedMotionLibrary(KtxRecordingFake::Instance().Table()));
}

namespace {

// A controllers file's passwords ("password = ...", "connect_password = ...") never reach the
// trace: the value up to the end of its line (an escaped line end or the closing quote) becomes
// "****".
std::string WithoutPasswords(std::string text) {
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::size_t at = lower.find("password"); at != std::string::npos;
         at = lower.find("password", at + 1)) {
        std::size_t v = at + 8;
        while (v < text.size() && text[v] == ' ') ++v;
        if (v >= text.size() || text[v] != '=') continue;
        ++v;
        while (v < text.size() && text[v] == ' ') ++v;
        std::size_t end = v;
        while (end < text.size() && text[end] != '\\' && text[end] != '"' && text[end] != '\n')
            ++end;
        text.replace(v, end - v, "****");
        lower.replace(v, end - v, "****");
    }
    return text;
}

}  // namespace

void Runner::Step() {
    const Line& l = script_.lines[pc_++];
    std::string echo = ">";
    for (const std::string& w : l.words) echo += " " + w;
    headless::Trace(WithoutPasswords(echo));
    // A line run inside a modal loop that an earlier line opened runs one level deeper.
    if (depth_ >= kMaxModalDepth) {
        throw ScriptError(script_.path + ":" + std::to_string(l.number) +
                          ": modal loops nested more than " + std::to_string(kMaxModalDepth) +
                          " deep");
    }
    ++depth_;
    try {
        Execute(l);
    } catch (const ScriptError& e) {
        --depth_;
        // A line run inside a modal loop that this line opened has named itself already.
        const std::string what = e.what();
        if (what.rfind(script_.path + ":", 0) == 0) throw;
        throw ScriptError(script_.path + ":" + std::to_string(l.number) + ": " + what);
    }
    --depth_;
}

void Runner::Execute(const Line& l) {
    std::size_t nameWords = 0;
    const Command& c = Resolve(Table(), l, nameWords);
    c.action(*this, Args(l, nameWords));
}

void Runner::DialogAction(HWND dialog, const Line& a) {
    if (headless::DialogEnded(dialog)) return;
    const auto& w = a.words;
    headless::Trace(">   " + w[0] + (w.size() > 1 ? " " + w[1] : "") +
                    (w.size() > 2 ? " " + headless::Quote(w[2].c_str()) : ""));
    std::size_t nameWords = 0;
    const Command& c = Resolve(DialogActions(), a, nameWords);
    dialog_ = dialog;
    c.action(*this, Args(a, nameWords));
}

// Bounds the clock's advance, per line and for the run: the driven clock is walked timer by
// timer, and timers that trace nothing (a joystick capture with a still stick) would otherwise be
// delivered billions of times in silence.
void Runner::Advancing(DWORD ms) {
    if (ms > kMaxAdvanceMs)
        throw ScriptError("an advance is at most " + std::to_string(kMaxAdvanceMs) +
                          " ms (an hour), not " + std::to_string(ms));
    advancedMs_ += ms;
    if (advancedMs_ > maxAdvancedMs_)
        throw ScriptError("the clock advanced more than " + std::to_string(maxAdvancedMs_) +
                          " ms in all: the run is stopped");
}

}  // namespace detail

RunResult Run(const Script& script, const std::filesystem::path& scratch, std::size_t maxTraceLines,
              std::uint64_t maxAdvancedMs) {
    detail::Runner runner(script, scratch, maxTraceLines, maxAdvancedMs);
    return runner.Go();
}

}  // namespace scenario
