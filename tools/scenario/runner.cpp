#include "tools/scenario/runner.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <utility>

#include "app/main_dialog.h"
#include "app/winmain.h"
#include "core/program_state.h"
#include "core/resource_ids.h"
#include "lib/ketrix/api/axis_parameters.h"
#include "lib/ketrix/simulator/simulator.h"
#include "lib/ketrix/simulator/simulator_faults.h"
#include "lib/ketrix/testing/recording_fake.h"
#include "lib/ketrix/testing/traced_api.h"
#include "lib/plondu/axis_store.h"
#include "lib/plondu/dialog_ids.h"
#include "motion/connection.h"
#include "motion/dialog_library.h"
#include "motion/motion_library.h"
#include "platform/headless/headless.h"
#include "platform/joystick.h"
#include "platform/message_box.h"
#include "platform/message_names.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/trace_text.h"
#include "platform/window.h"
#include "platform/window_class.h"

namespace scenario {

namespace {

// A script error: stops the run with the line number and what is wrong.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Modal loops (dialogs and message boxes opened while a script line runs) nest at most this deep.
constexpr int kMaxModalDepth = 32;

// The names a number may be written as. The program's identifiers come from its own lists; the
// rest name the platform's and the motion library's constants.
const std::map<std::string, long long>& Names() {
    static const std::map<std::string, long long> names = [] {
        std::map<std::string, long long> n = {
            {"IDOK", IDOK},
            {"IDCANCEL", IDCANCEL},
            {"IDABORT", IDABORT},
            {"IDRETRY", IDRETRY},
            {"IDIGNORE", IDIGNORE},
            {"IDYES", IDYES},
            {"IDNO", IDNO},
            {"WM_CLOSE", WM_CLOSE},
            {"WM_INITDIALOG", WM_INITDIALOG},
            {"WM_COMMAND", WM_COMMAND},
            {"WM_TIMER", WM_TIMER},
            {"WM_USER", WM_USER},
            {"MM_DOZ1MOVE", MM_DOZ1MOVE},
            {"MM_DOZ1BUTTONDOWN", MM_DOZ1BUTTONDOWN},
            {"MM_DOZ1BUTTONUP", MM_DOZ1BUTTONUP},
            {"KTX_ERROR_MESSAGE", KTX_ERROR_MESSAGE},
            {"DOZ_BUTTON1CHG", DOZ_BUTTON1CHG},
            {"DOZ_BUTTON2CHG", DOZ_BUTTON2CHG},
            {"COND_ENABLED", COND_ENABLED},
            {"COND_AT_TARGET", COND_AT_TARGET},
            {"COND_ALERT", COND_ALERT},
            {"ENABLED", COND_ENABLED},
            {"AT_TARGET", COND_AT_TARGET},
            {"ALERT", COND_ALERT},
            {"MODE_POINT", MODE_POINT},
            {"MODE_JOG", MODE_JOG},
            {"EN_CHANGE", EN_CHANGE},
        };
#define DOZ_NAME_ID(name, value) n.emplace(#name, name);
        DOZ_MAIN_CONTROL_IDS(DOZ_NAME_ID)
        DOZ_MENU_IDS(DOZ_NAME_ID)
        DOZ_CONFIG_CONTROL_IDS(DOZ_NAME_ID)
        PLD_DIALOG_CONTROL_IDS(DOZ_NAME_ID)
#undef DOZ_NAME_ID
        return n;
    }();
    return names;
}

// The menu items in menu order, for `dump menu`.
struct MenuName {
    const char* name;
    UINT id;
};
#define DOZ_MENU_NAME(name, value) MenuName{#name, name},
constexpr MenuName kMenuNames[] = {DOZ_MENU_IDS(DOZ_MENU_NAME)};
#undef DOZ_MENU_NAME

// One term of a number: a name or a decimal, 0x hexadecimal or 0 octal integer.
long long Term(const std::string& word, const std::string& whole) {
    if (auto it = Names().find(word); it != Names().end()) return it->second;
    if (word.empty()) throw ScriptError("not a number: '" + whole + "'");
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(word.c_str(), &end, 0);
    if (*end != '\0') throw ScriptError("not a number: '" + whole + "'");
    if (errno == ERANGE) throw ScriptError("number out of range: '" + whole + "'");
    return value;
}

// A number, or a sum of them such as DOZ_BUTTON1CHG+DOZ_BUTTON2CHG, within [min, max].
long long Number(const std::string& word, long long min = std::numeric_limits<long long>::min(),
                 long long max = std::numeric_limits<long long>::max()) {
    long long sum = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t plus = word.find('+', start);
        const std::string term =
            word.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (__builtin_add_overflow(sum, Term(term, word), &sum))
            throw ScriptError("number out of range: '" +
                              (word.size() > 40 ? word.substr(0, 40) + "..." : word) + "'");
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    if (sum < min || sum > max) {
        throw ScriptError("number out of range: " + std::to_string(sum) + " (from " +
                          std::to_string(min) + " to " + std::to_string(max) + ")");
    }
    return sum;
}

template <typename T>
T NumberAs(const std::string& word) {
    return static_cast<T>(
        Number(word, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

double Real(const std::string& word) {
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (word.empty() || *end != '\0') throw ScriptError("not a real number: '" + word + "'");
    return value;
}

bool OnOff(const std::string& word) {
    if (word != "on" && word != "off") throw ScriptError("expected on or off, not '" + word + "'");
    return word == "on";
}

// ---- The state fields a script may set and that a dump shows.

struct Field {
    std::string name;
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
};

template <typename T>
Field IntField(const std::string& name, T* field) {
    return {name, [field] { return std::to_string(static_cast<long long>(*field)); },
            [field](const std::string& w) { *field = NumberAs<T>(w); }};
}

Field RealField(const std::string& name, double* field) {
    return {name, [field] { return trace_text::Real(*field); },
            [field](const std::string& w) { *field = Real(w); }};
}

std::vector<Field> AxisFields(const std::string& prefix, AxisSettings* a) {
    return {IntField(prefix + ".axis", &a->axis),
            IntField(prefix + ".display", &a->display),
            RealField(prefix + ".fastSpeed", &a->fastSpeed),
            RealField(prefix + ".slowSpeed", &a->slowSpeed),
            RealField(prefix + ".maxTravel", &a->maxTravel),
            RealField(prefix + ".minTravel", &a->minTravel),
            RealField(prefix + ".position", &a->position),
            IntField(prefix + ".zero", &a->zero),
            IntField(prefix + ".deadBand", &a->deadBand),
            IntField(prefix + ".range", &a->range),
            IntField(prefix + ".flip", &a->flip),
            RealField(prefix + ".savedVelocity", &a->savedVelocity)};
}

const std::vector<Field>& StateFields() {
    static const std::vector<Field> fields = [] {
        std::vector<Field> f = {IntField("hController", &gState.hController),
                                IntField("controllerId", &gState.controllerId)};
        for (auto& x : AxisFields("xAxis", &gState.xAxis)) f.push_back(x);
        for (auto& y : AxisFields("yAxis", &gState.yAxis)) f.push_back(y);
        f.push_back(RealField("xScale", &gState.xScale));
        f.push_back(RealField("yScale", &gState.yScale));
        f.push_back(IntField("xStatus", &gState.xStatus));
        f.push_back(IntField("yStatus", &gState.yStatus));
        f.push_back(IntField("busy", &gState.busy));
        f.push_back(IntField("running", &gState.running));
        f.push_back(IntField("pointTotal", &gState.pointTotal));
        f.push_back({"iniPath", [] { return headless::Quote(gState.iniPath); },
                     [](const std::string& w) {
                         std::snprintf(gState.iniPath, sizeof gState.iniPath, "%s", w.c_str());
                     }});
        return f;
    }();
    return fields;
}

// ---- The dialog library, traced like the motion library.

const PldApi* gInnerPld = nullptr;

// How an argument reads in a trace line.
std::string PldArgument(HWND window) {
    return headless::WindowName(window);
}
std::string PldArgument(const char* text) {
    return headless::Quote(text);
}
std::string PldArgument(long long value) {
    return std::to_string(value);
}

template <typename... Args>
std::string PldArguments(Args... args) {
    const std::vector<std::string> each{PldArgument(args)...};
    std::string list;
    for (std::size_t i = 0; i < each.size(); ++i) list += (i > 0 ? ", " : "") + each[i];
    return list;
}

// An operation that returns at once is traced after it, with its result; the library's own
// platform calls stay out of the trace.
template <typename Entry, typename... Args>
auto TracePldCall(const char* name, Entry entry, Args... args) {
    const std::string arguments = PldArguments(args...);
    const auto result = [&] {
        headless::QuietScope quiet;
        return entry(args...);
    }();
    headless::Trace(std::string(name) + "(" + arguments + ") = " + std::to_string(result));
    return result;
}

// A dialog is traced as it opens and again with its result as it closes; what the program does
// while it is open comes in between.
template <typename Entry, typename... Args>
auto TracePldDialog(const char* name, Entry entry, Args... args) {
    headless::Trace(std::string(name) + "(" + PldArguments(args...) + ") opens");
    headless::QuietScope quiet;
    const auto result = entry(args...);
    headless::Trace(std::string(name) + " = " + std::to_string(result));
    return result;
}

#define PLD_TRACE_ARGUMENTS(...) __VA_OPT__(, ) __VA_ARGS__
#define PLD_OPERATION(Name, ordinal, result, parameters, arguments)                      \
    result TracedPld##Name parameters {                                                  \
        return TracePldCall("Pld" #Name, gInnerPld->Name PLD_TRACE_ARGUMENTS arguments); \
    }
#define PLD_DIALOG_OPERATION(Name, ordinal, result, parameters, arguments)                 \
    result TracedPld##Name parameters {                                                    \
        return TracePldDialog("Pld" #Name, gInnerPld->Name PLD_TRACE_ARGUMENTS arguments); \
    }
#include "lib/plondu/plondu_operations.def"
#undef PLD_TRACE_ARGUMENTS

constexpr PldApi kTracedPld{
#define PLD_OPERATION(Name, ordinal, result, parameters, arguments) .Name = TracedPld##Name,
#include "lib/plondu/plondu_operations.def"
};

// ---- The simulator's host: the driven clock, untraced, and posts through the platform.

std::uint32_t SimNow(void*) {
    return headless::Now();
}
void SimPost(void*, void* window, std::uint32_t message, std::uint32_t wParam,
             std::intptr_t lParam) {
    PostMessageA(static_cast<HWND>(window), message, wParam, lParam);
}
void SimDelay(void*, std::uint32_t ms) {
    headless::QuietScope quiet;
    Sleep(ms);
}
const KtxHost kSimHost{nullptr, SimNow, SimPost, SimDelay};

void TraceLine(void* context, const std::string& text) {
    (void)context;
    headless::Trace(text);
}
std::string TraceWindow(void*, void* window) {
    return headless::WindowName(static_cast<HWND>(window));
}

// ---- The run.

struct MessageBoxAnswer {
    int answer;
    int eventsFirst;
};

struct DialogAnswer {
    std::vector<Line> actions;
    int eventsFirst;
};

// The words of a line after its command's name, read as the command's arguments.
class Args {
  public:
    Args(const Line& line, std::size_t first) : line_(line), first_(first) {}
    std::size_t Size() const { return line_.words.size() - first_; }
    const std::string& Text(std::size_t i) const { return line_.words[first_ + i]; }
    long long Int(std::size_t i) const { return Number(Text(i)); }
    template <typename T>
    T As(std::size_t i) const {
        return NumberAs<T>(Text(i));
    }
    double RealAt(std::size_t i) const { return Real(Text(i)); }
    bool On(std::size_t i) const { return OnOff(Text(i)); }
    std::vector<std::string> All() const {
        return {line_.words.begin() + static_cast<std::ptrdiff_t>(first_), line_.words.end()};
    }

  private:
    const Line& line_;
    std::size_t first_;
};

class Runner;

// A command of the script: its name (one or two words), its arguments as the usage shows them
// (`[X]` optional, `X...` one or more), what it does, and the action.
struct Command {
    const char* name;
    const char* args;
    const char* help;
    void (*action)(Runner&, const Args&);
};

// How many arguments a usage allows: [min, max], max -1 when unbounded.
std::pair<std::size_t, long> Arity(const std::string& args) {
    std::size_t min = 0;
    long max = 0;
    int depth = 0;
    std::size_t i = 0;
    bool unbounded = false;
    while (i < args.size()) {
        while (i < args.size() && args[i] == ' ') ++i;
        if (i >= args.size()) break;
        const bool quoted = args[i] == '"';
        std::size_t end = quoted ? args.find('"', i + 1) + 1 : args.find(' ', i);
        if (end == std::string::npos || end == 0) end = args.size();
        const std::string word = args.substr(i, end - i);
        i = end;
        for (char c : word) depth += c == '[' ? 1 : 0;
        if (word.find("...") != std::string::npos) unbounded = true;
        if (depth == 0) ++min;
        ++max;
        for (char c : word) depth -= c == ']' ? 1 : 0;
    }
    return {min, unbounded ? -1 : max};
}

class Runner final : public headless::Driver {
  public:
    Runner(const Script& script, std::filesystem::path scratch, std::size_t maxTraceLines,
           std::uint64_t maxAdvancedMs)
        : script_(script),
          scratch_(std::move(scratch)),
          maxTraceLines_(maxTraceLines),
          maxAdvancedMs_(maxAdvancedMs) {}

    static const std::vector<Command>& Table();
    static const std::vector<Command>& DialogActions();

    RunResult Go() {
        ResetProgramState();
        headless::Reset();
        headless::SetTrace([this](const std::string& line) { Record(line); });
        headless::SetDriver(this);
        KtxRecordingFake::Instance().Reset();
        // The simulator and the axis store read nothing of the user's own configuration.
        KetrixSetConfigurationPath((scratch_ / "controllers.ini").c_str());
        PlonduSetAxisStorePath((scratch_ / "axes.ini").c_str());
        UseFake();
        gInnerPld = PlonduLibrary();
        BindDialogLibrary(&kTracedPld);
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
        return std::move(result_);
    }

    void RunDialog(HWND dialog, const char* templateName) override {
        auto queued = dialogAnswers_.find(templateName);
        if (queued != dialogAnswers_.end() && !queued->second.empty()) {
            DialogAnswer answer = std::move(queued->second.front());
            queued->second.pop_front();
            RunEventsFirst(answer.eventsFirst);
            for (const Line& action : answer.actions) DialogAction(dialog, action);
            if (!headless::DialogEnded(dialog)) {
                Error(std::string("the answer left dialog ") + templateName + " open");
            }
            return;
        }
        if (std::string(templateName) != "MainDialog") {
            Error(std::string("unexpected dialog ") + templateName + " (no answer queued)");
            return;
        }
        main_ = dialog;
        while (pc_ < script_.lines.size() && !headless::DialogEnded(dialog)) Step();
    }

    int AnswerMessageBox(HWND, const char* text, const char* caption, UINT) override {
        if (boxAnswers_.empty()) {
            Error("unexpected message box " + headless::Quote(caption) + ": " +
                  headless::Quote(text));
            return IDCANCEL;
        }
        const MessageBoxAnswer answer = boxAnswers_.front();
        boxAnswers_.pop_front();
        RunEventsFirst(answer.eventsFirst);
        headless::Trace("(answered " + std::to_string(answer.answer) + ")");
        return answer.answer;
    }

  private:
    // Keeps a trace line. A run that outgrows the limit (a runaway loop) is stopped where it is.
    void Record(const std::string& line) {
        if (traceFull_) return;
        if (result_.trace.size() >= maxTraceLines_) {
            traceFull_ = true;
            throw ScriptError(TraceFullMessage());
        }
        result_.trace.push_back(line);
    }

    std::string TraceFullMessage() const {
        return "the trace passed " + std::to_string(maxTraceLines_) + " lines: the run is stopped";
    }

    void Error(const std::string& what) {
        const int line = current_ ? current_->number : 0;
        result_.errors.push_back(script_.path + ":" + std::to_string(line) + ": " + what);
        headless::Trace("ERROR: " + what);
    }

    void RunEventsFirst(int count) {
        for (int i = 0; i < count; ++i) {
            if (pc_ >= script_.lines.size())
                throw ScriptError("the script ends inside a modal loop");
            Step();
        }
    }

    // Lines that belong to an `answer dialog` block are indented under it and end with `end`.
    std::vector<Line> TakeBlock() {
        std::vector<Line> block;
        while (pc_ < script_.lines.size()) {
            const Line& l = script_.lines[pc_++];
            if (l.words[0] == "end") return block;
            block.push_back(l);
        }
        throw ScriptError("'answer dialog' without 'end'");
    }

    HWND Main() {
        HWND main = headless::FindDialog("MainDialog");
        if (!main) throw ScriptError("the main window is not open (use 'start')");
        return main;
    }

    void UseFake() {
        simulatorInUse_ = false;
        BindMotionLibrary(KtxTraced(
            KtxRecordingFake::Instance().Table(),
            KtxTraceSink{nullptr, TraceLine, TraceWindow, trace_text::Quote, trace_text::Real}));
    }

    void Step() {
        const Line& l = script_.lines[pc_++];
        const Line* outer = std::exchange(current_, &l);
        std::string echo = ">";
        for (const std::string& w : l.words) echo += " " + w;
        headless::Trace(echo);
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
        current_ = outer;
    }

    // The command whose name is the longest run of the line's first words.
    static const Command* Find(const std::vector<Command>& table, const Line& l,
                               std::size_t& nameWords) {
        const Command* best = nullptr;
        nameWords = 0;
        for (const Command& c : table) {
            std::size_t n = 0;
            std::size_t start = 0;
            const std::string name = c.name;
            bool matches = true;
            while (start <= name.size()) {
                const std::size_t space = name.find(' ', start);
                const std::string word = name.substr(start, space - start);
                if (n >= l.words.size() || l.words[n] != word) {
                    matches = false;
                    break;
                }
                ++n;
                if (space == std::string::npos) break;
                start = space + 1;
            }
            if (matches && n > nameWords) {
                best = &c;
                nameWords = n;
            }
        }
        return best;
    }

    static std::string Usage(const Command& c) {
        return std::string("usage: ") + c.name + (*c.args ? " " : "") + c.args;
    }

    // Finds the line's command and checks its number of arguments.
    static const Command& Resolve(const std::vector<Command>& table, const Line& l,
                                  std::size_t& nameWords) {
        const Command* c = Find(table, l, nameWords);
        if (!c) {
            std::string known;
            for (const Command& k : table) {
                const std::string name = k.name;
                if (name.rfind(l.words[0] + " ", 0) == 0)
                    known += (known.empty() ? "" : ", ") + name.substr(l.words[0].size() + 1);
            }
            if (!known.empty()) {
                throw ScriptError("unknown " + l.words[0] + " command '" +
                                  (l.words.size() > 1 ? l.words[1] : std::string()) +
                                  "' (one of: " + known + ")");
            }
            throw ScriptError("unknown command '" + l.words[0] + "'");
        }
        const auto [min, max] = Arity(c->args);
        const std::size_t count = l.words.size() - nameWords;
        if (count < min || (max >= 0 && count > static_cast<std::size_t>(max)))
            throw ScriptError(Usage(*c));
        return *c;
    }

    void Execute(const Line& l) {
        std::size_t nameWords = 0;
        const Command& c = Resolve(Table(), l, nameWords);
        c.action(*this, Args(l, nameWords));
    }

    // ---- Actions that need more than a line.

    void Start() {
        if (headless::FindDialog("MainDialog"))
            throw ScriptError("the program is already running (its main window is open)");
        const int result = WinMain(GetModuleHandleA(nullptr), nullptr, "", SW_SHOWNORMAL);
        headless::Trace("WinMain returns " + std::to_string(result));
    }

    void Answer(const std::string& kind, const Args& a) {
        int after = 0;
        if (a.Size() == 3) {
            if (a.Text(1) != "after")
                throw ScriptError("expected 'after N', not '" + a.Text(1) + "'");
            after = a.As<int>(2);
            if (after < 0) throw ScriptError("after N needs N >= 0");
        } else if (a.Size() != 1) {
            throw ScriptError("expected 'after N'");
        }
        if (kind == "msgbox") {
            boxAnswers_.push_back({a.As<int>(0), after});
        } else {
            DialogAnswer answer{TakeBlock(), after};
            for (const Line& action : answer.actions) {
                std::size_t nameWords = 0;
                try {
                    Resolve(DialogActions(), action, nameWords);
                } catch (const ScriptError& e) {
                    throw ScriptError("line " + std::to_string(action.number) +
                                      ": dialog action: " + e.what());
                }
            }
            dialogAnswers_[a.Text(0)].push_back(std::move(answer));
        }
    }

    void DialogAction(HWND dialog, const Line& a) {
        if (headless::DialogEnded(dialog)) return;
        const auto& w = a.words;
        headless::Trace(">   " + w[0] + (w.size() > 1 ? " " + w[1] : "") +
                        (w.size() > 2 ? " " + headless::Quote(w[2].c_str()) : ""));
        std::size_t nameWords = 0;
        const Command& c = Resolve(DialogActions(), a, nameWords);
        dialog_ = dialog;
        c.action(*this, Args(a, nameWords));
    }

    // The simulator's faults reach only the simulator the script set up: one left from an earlier
    // run (in the same process) would make the same script run differently.
    void NeedSimulator() const {
        if (!simulatorInUse_)
            throw ScriptError("no simulated controllers in use: 'library simulator' comes first");
    }

    // Counts the clock's advance against the run's limit: timers that trace nothing (a joystick
    // capture with a still stick) would otherwise be delivered billions of times in silence.
    void Advancing(DWORD ms) {
        advancedMs_ += ms;
        if (advancedMs_ > maxAdvancedMs_)
            throw ScriptError("the clock advanced more than " + std::to_string(maxAdvancedMs_) +
                              " ms in all: the run is stopped");
    }

    void Simulator(std::int16_t result) {
        if (result < 0) throw ScriptError("the simulator refused: code " + std::to_string(result));
    }

    static KtxOperation Operation(const std::string& name) {
        for (int i = 0; i < KTX_OP_COUNT; ++i) {
            const auto op = static_cast<KtxOperation>(i);
            if (name == KetrixOperationName(op)) return op;
        }
        throw ScriptError("no such operation '" + name + "'");
    }

    void DumpState(const std::vector<std::string>& fields) {
        for (const std::string& name : fields) {
            if (std::none_of(StateFields().begin(), StateFields().end(),
                             [&](const Field& f) { return f.name == name; })) {
                throw ScriptError("no state field '" + name + "'");
            }
        }
        for (const Field& f : StateFields()) {
            if (fields.empty() || std::find(fields.begin(), fields.end(), f.name) != fields.end())
                headless::Trace("state " + f.name + " = " + f.get());
        }
    }

    void DumpControls() {
        for (HWND c : headless::ChildrenOf(Main())) {
            const int id = headless::IdOf(c);
            if (id <= 0) continue;
            std::string line = "control " + std::to_string(id) + " " + headless::ClassOf(c) + " " +
                               headless::Quote(headless::TextOf(c).c_str()) +
                               (headless::EnabledOf(c) ? " enabled" : " disabled");
            if (headless::ClassOf(c) == "PLONDU_LEDWindowClass")
                line += " lamp " + std::to_string(headless::CheckOf(c));
            headless::Trace(line);
        }
    }

    // A dialog's caption and every control that has an identifier: class, text, state, and a
    // list's entries with the selected one marked.
    static void DumpDialog(HWND dialog) {
        headless::Trace("dialog " + headless::WindowName(dialog) + " " +
                        headless::Quote(headless::TextOf(dialog).c_str()) +
                        (headless::DialogEnded(dialog) ? " ended" : " open"));
        for (HWND c : headless::ChildrenOf(dialog)) {
            const int id = headless::IdOf(c);
            if (id <= 0) continue;
            const DWORD type = headless::StyleOf(c) & BS_TYPEMASK;
            const bool checkBox = headless::ClassOf(c) == "BUTTON" &&
                                  (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX);
            headless::Trace("control " + std::to_string(id) + " " + headless::ClassOf(c) + " " +
                            headless::Quote(headless::TextOf(c).c_str()) +
                            (headless::EnabledOf(c) ? " enabled" : " disabled") +
                            (!checkBox                   ? ""
                             : headless::CheckOf(c) != 0 ? " checked"
                                                         : " unchecked"));
            const std::vector<std::string> items = headless::ListItemsOf(c);
            for (std::size_t i = 0; i < items.size(); ++i) {
                const bool selected = static_cast<int>(i) == headless::ListSelectionOf(c);
                headless::Trace(std::string(selected ? "  * " : "    ") + std::to_string(i) + " " +
                                headless::Quote(items[i].c_str()));
            }
        }
    }

    // The main window when it is open, else no owner: the library's dialogs run either way.
    static HWND Owner() { return headless::FindDialog("MainDialog"); }

    void DumpMenu() {
        HWND main = Main();
        for (const MenuName& m : kMenuNames) {
            const int check = headless::MenuCheckOf(main, m.id);
            if (check >= 0)
                headless::Trace(std::string("menu ") + m.name +
                                (check ? " checked" : " unchecked"));
        }
    }

    void DumpAxis(const Args& a) {
        NeedSimulator();
        KtxAxisSnapshot s{};
        const std::int16_t r = KetrixAxisSnapshot(a.As<std::int16_t>(0), a.As<std::int16_t>(1), &s);
        if (r < 0) throw ScriptError("no such simulated axis (code " + std::to_string(r) + ")");
        headless::Trace("axis " + a.Text(0) + "." + a.Text(1) + " position " +
                        trace_text::Real(s.actualPosition) + " command " +
                        trace_text::Real(s.commandPosition) + " velocity " +
                        trace_text::Real(s.commandVelocity) + " programmed " +
                        trace_text::Real(s.programmedVelocity) + " ferror " +
                        trace_text::Real(s.followingError) +
                        (s.enabled ? " enabled" : " disabled") + (s.faulted ? " faulted" : "") +
                        (s.moving ? " moving" : " at-rest") + " mode " + std::to_string(s.mode));
    }

    void DumpSettings() {
        if (!headless::FileExists(SettingsPath())) {
            headless::Trace("settings: no file");
            return;
        }
        const std::string text = headless::FileText(SettingsPath());
        std::size_t start = 0;
        while (start < text.size()) {
            const auto end = text.find('\n', start);
            headless::Trace("settings: " + text.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }

    void SetField(const std::string& name, const std::string& value) {
        for (const Field& f : StateFields()) {
            if (f.name == name) return f.set(value);
        }
        throw ScriptError("no state field '" + name + "'");
    }

    void Buttons(const std::string& word, bool down) {
        UINT bits = 0;
        for (char c : word) {
            if (c == '1')
                bits |= DOZ_BUTTON1;
            else if (c == '2')
                bits |= DOZ_BUTTON2;
            else if (c != '+')
                throw ScriptError("buttons are 1, 2 or 1+2");
        }
        down ? headless::PressButtons(bits) : headless::ReleaseButtons(bits);
    }

    void SendCommand(int id, WORD code) {
        HWND main = Main();
        HWND control = nullptr;
        for (HWND c : headless::ChildrenOf(main)) {
            if (headless::IdOf(c) == id) control = c;
        }
        headless::Deliver(main, WM_COMMAND, MAKELONG(static_cast<WORD>(id), code),
                          reinterpret_cast<LPARAM>(control));
    }

    void MenuMark(UINT id, bool checked) {
        if (!headless::SetMenuCheck(Main(), id, checked))
            throw ScriptError("the main window's menu has no item " + std::to_string(id));
    }

    std::string SettingsPath() const { return folder_ + "/brisko.ini"; }

    const Script& script_;
    std::filesystem::path scratch_;
    std::size_t maxTraceLines_;
    std::uint64_t maxAdvancedMs_;
    std::uint64_t advancedMs_ = 0;
    bool simulatorInUse_ = false;
    bool traceFull_ = false;
    std::string folder_ = "/opt/doz";
    std::size_t pc_ = 0;
    const Line* current_ = nullptr;
    int depth_ = 0;
    HWND main_ = nullptr;
    HWND dialog_ = nullptr;  // the dialog a dialog action acts on
    RunResult result_;
    std::deque<MessageBoxAnswer> boxAnswers_;
    std::map<std::string, std::deque<DialogAnswer>> dialogAnswers_;
    std::deque<std::string> notifyNames_;
};

using R = Runner;
using A = const Args&;

const std::vector<Command>& Runner::Table() {
    static const std::vector<Command> table = {
        // ---- Set-up.
        {"library", "fake|simulator",
         "the motion library: the recording fake (the default) or the simulated controllers, on "
         "the script's clock",
         [](R& r, A a) {
             if (a.Text(0) == "fake") {
                 r.UseFake();
             } else if (a.Text(0) == "simulator") {
                 const KtxApi* sim = KetrixSimulator(&kSimHost);
                 if (!sim) throw ScriptError("the simulator is not available");
                 r.simulatorInUse_ = true;
                 BindMotionLibrary(
                     KtxTraced(sim, KtxTraceSink{nullptr, TraceLine, TraceWindow, trace_text::Quote,
                                                 trace_text::Real}));
             } else {
                 throw ScriptError("expected fake or simulator, not '" + a.Text(0) + "'");
             }
         }},
        {"fake open", "CONTROLLER RESULT",
         "KtxOpen of the controller answers RESULT (default: the number + 1)",
         [](R&, A a) {
             KtxRecordingFake::Instance().SetOpenResult(a.As<std::int16_t>(0),
                                                        a.As<std::int16_t>(1));
         }},
        {"fake axes", "COUNT", "the axis count of the configuration record (default 4)",
         [](R&, A a) { KtxRecordingFake::Instance().SetAxisCount(a.As<std::int16_t>(0)); }},
        {"fake status", "AXIS CONDITION on|off",
         "the axis's status word holds the condition or not",
         [](R&, A a) {
             const auto condition = a.As<std::int16_t>(1);
             if (condition < 0 || condition > 31)
                 throw ScriptError("a condition is a bit number from 0 to 31");
             KtxRecordingFake::Instance().SetCondition(a.As<std::int16_t>(0), condition, a.On(2));
         }},
        {"fake decode", "STATUS CONDITION ANSWER",
         "KtxDecodeStatus of that status word and condition answers ANSWER (any 16-bit value)",
         [](R&, A a) {
             KtxRecordingFake::Instance().SetDecodeAnswer(
                 a.As<std::uint32_t>(0), a.As<std::int16_t>(1), a.As<std::int16_t>(2));
         }},
        {"fake position", "AXIS VALUE", "what KtxGetPosition reads",
         [](R&, A a) {
             KtxRecordingFake::Instance().SetPosition(a.As<std::int16_t>(0), a.RealAt(1));
         }},
        {"fake velocity", "AXIS VALUE", "what KtxGetVelocity reads",
         [](R&, A a) {
             KtxRecordingFake::Instance().SetVelocity(a.As<std::int16_t>(0), a.RealAt(1));
         }},
        {"fake ferror", "AXIS VALUE", "what KtxGetFollowingError reads",
         [](R&, A a) {
             KtxRecordingFake::Instance().SetFollowingError(a.As<std::int16_t>(0), a.RealAt(1));
         }},
        {"fake check-error", "RESULT...", "results of the next KtxCheckError calls (then 0)",
         [](R&, A a) {
             for (std::size_t i = 0; i < a.Size(); ++i)
                 KtxRecordingFake::Instance().QueueCheckError(a.As<std::int16_t>(i));
         }},
        {"fake error-text", "CODE \"text\"", "what KtxErrorText gives for CODE",
         [](R&, A a) {
             KtxRecordingFake::Instance().SetErrorText(a.As<std::int16_t>(0), a.Text(1));
         }},
        {"fake result", "OPERATION VALUE",
         "every later call of OPERATION (e.g. KtxGo) answers VALUE",
         [](R&, A a) { KtxRecordingFake::Instance().SetResult(a.Text(0), a.As<std::int16_t>(1)); }},
        {"sim controllers", "\"text\"",
         "the simulator's controllers file (read by the next 'library simulator')",
         [](R& r, A a) {
             std::ofstream(r.scratch_ / "controllers.ini", std::ios::binary | std::ios::trunc)
                 << a.Text(0);
         }},
        {"sim fail", "OPERATION COUNT CODE",
         "the next COUNT calls of OPERATION (e.g. KtxGo) fail with CODE",
         [](R& r, A a) {
             r.NeedSimulator();
             r.Simulator(KetrixFailNextCalls(Operation(a.Text(0)), a.As<std::uint32_t>(1),
                                             a.As<std::int16_t>(2)));
         }},
        {"sim freeze", "CONTROLLER AXIS on|off", "the axis stops following its command",
         [](R& r, A a) {
             r.NeedSimulator();
             r.Simulator(
                 KetrixFreezeAxis(a.As<std::int16_t>(0), a.As<std::int16_t>(1), a.On(2) ? 1 : 0));
         }},
        {"sim ferror-offset", "CONTROLLER AXIS VALUE", "adds VALUE to the axis's following error",
         [](R& r, A a) {
             r.NeedSimulator();
             r.Simulator(KetrixSetFollowingErrorOffset(a.As<std::int16_t>(0), a.As<std::int16_t>(1),
                                                       a.RealAt(2)));
         }},
        {"sim read-delay", "CONTROLLER MS",
         "every read of the controller takes MS more milliseconds of the script's clock",
         [](R& r, A a) {
             r.NeedSimulator();
             r.Simulator(KetrixSetExtraReadDelay(a.As<std::int16_t>(0), a.As<std::uint32_t>(1)));
         }},
        {"sim slow-read", "CONTROLLER N MS",
         "the N-th read of the controller from now (1: the next) takes MS more milliseconds",
         [](R& r, A a) {
             r.NeedSimulator();
             r.Simulator(KetrixDelayRead(a.As<std::int16_t>(0), a.As<std::uint32_t>(1),
                                         a.As<std::uint32_t>(2)));
         }},
        {"sim unresponsive", "CONTROLLER on|off", "the controller stops answering",
         [](R& r, A a) {
             r.NeedSimulator();
             r.Simulator(KetrixSetUnresponsive(a.As<std::int16_t>(0), a.On(1) ? 1 : 0));
         }},
        {"sim clear", "", "undoes every injected fault",
         [](R& r, A) {
             r.NeedSimulator();
             KetrixClearFaults();
         }},
        {"program-folder", "\"/path\"", "the folder of the program file (default /opt/doz)",
         [](R& r, A a) {
             r.folder_ = a.Text(0);
             headless::SetModulePath(r.folder_ + "/doz");
         }},
        {"settings", "\"text\"", "the settings file's text in the program folder",
         [](R& r, A a) { headless::SetFileText(r.SettingsPath(), a.Text(0)); }},
        {"settings read-only", "", "writes to the settings file fail",
         [](R& r, A) { headless::SetReadOnly(r.SettingsPath(), true); }},
        {"shell result", "N", "what ShellExecuteA answers (default 42)",
         [](R&, A a) { headless::SetShellResult(a.As<std::int32_t>(0)); }},
        {"help result", "N", "what WinHelpA answers (default 1: the request taken)",
         [](R&, A a) { headless::SetHelpResult(a.As<BOOL>(0)); }},
        {"joystick devices", "N", "what dozGetNumDevs answers (default 16)",
         [](R&, A a) { headless::Joystick().deviceCount = a.As<UINT>(0); }},
        {"joystick unplugged", "N", "the next N dozGetPos calls answer unplugged",
         [](R&, A a) { headless::Joystick().unpluggedReads = a.As<UINT>(0); }},
        {"joystick plugged", "on|off",
         "joystick 1 is plugged back in or pulled out; a capture reports the loss (MM_DOZ1LOST) at "
         "its next poll",
         [](R&, A a) { headless::SetStickPlugged(a.On(0)); }},
        {"joystick read-error", "CODE", "dozGetPos then fails with CODE",
         [](R&, A a) { headless::Joystick().readError = a.As<UINT>(0); }},
        {"joystick caps-error", "CODE", "dozGetDevCapsA fails with CODE",
         [](R&, A a) { headless::Joystick().capsResult = a.As<UINT>(0); }},
        {"joystick capture-error", "CODE", "dozSetCapture fails with CODE",
         [](R&, A a) { headless::Joystick().captureResult = a.As<UINT>(0); }},
        {"joystick caps", "XMIN XMAX YMIN YMAX", "the capabilities' ranges (default 0 to 65535)",
         [](R&, A a) {
             auto& js = headless::Joystick();
             js.xMin = a.As<UINT>(0);
             js.xMax = a.As<UINT>(1);
             js.yMin = a.As<UINT>(2);
             js.yMax = a.As<UINT>(3);
         }},
        {"answer msgbox", "ANSWER [after N]",
         "queues the answer of the next message box; with 'after N' the next N script lines run "
         "while it is open",
         [](R& r, A a) { r.Answer("msgbox", a); }},
        {"answer dialog", "TEMPLATE [after N]",
         "queues how the next dialog from TEMPLATE is answered: indented dialog actions, then "
         "'end'",
         [](R& r, A a) { r.Answer("dialog", a); }},
        {"template broken", "TEMPLATE on|off",
         "a dialog from TEMPLATE cannot be created: DialogBoxParamA answers -1",
         [](R&, A a) { headless::SetTemplateBroken(a.Text(0), a.On(1)); }},
        {"timer fail", "N", "the next N SetTimer calls fail",
         [](R&, A a) { headless::FailSetTimer(a.As<int>(0)); }},
        {"timer stop", "",
         "stops the main window's status tick, so that a script about jogging sets the status "
         "words itself and no tick comes between its events",
         [](R& r, A) { KillTimer(r.Main(), POLL_TIMER_ID); }},
        {"clock", "MS",
         "moves the tick count forward to MS without delivering anything; an earlier time is an "
         "error, the clock never runs back",
         [](R&, A a) {
             if (!headless::SetNow(a.As<DWORD>(0))) {
                 throw ScriptError("the clock never runs back: it reads " +
                                   std::to_string(headless::Now()));
             }
         }},
        {"set", "FIELD VALUE", "sets a field of the program state, e.g. xAxis.deadBand",
         [](R& r, A a) { r.SetField(a.Text(0), a.Text(1)); }},
        // ---- Events.
        {"start", "",
         "runs WinMain; the lines that follow run inside the main window's modal loop until it "
         "ends",
         [](R& r, A) { r.Start(); }},
        // ---- Controller connection.
        {"connect", "CONTROLLER",
         "runs OpenController for the main window, as start-up does: controllerId takes the "
         "number and hController the result",
         [](R& r, A a) {
             HWND main = r.Main();
             gState.controllerId = a.As<std::int16_t>(0);
             gState.hController = OpenController(main, gState.controllerId);
             headless::Trace("OpenController = " + std::to_string(gState.hController));
         }},
        {"report-open-failure", "CONTROLLER CODE",
         "runs ReportOpenFailure for the main window, as start-up does after a refused open",
         [](R& r, A a) {
             ReportOpenFailure(r.Main(), a.As<std::int16_t>(0), a.As<std::int16_t>(1));
         }},
        {"tick", "", "WM_TIMER to every running timer", [](R&, A) { headless::FireTimers(); }},
        {"advance", "MS",
         "moves the clock on, delivering timers as they fall due; one that fell due during a jump "
         "(clock, a sleep) is delivered once",
         [](R& r, A a) {
             const DWORD ms = a.As<DWORD>(0);
             r.Advancing(ms);
             headless::Advance(ms);
         }},
        {"move", "X Y",
         "the stick moves; a capture sees it at its next poll (every capture period, as the clock "
         "advances) and posts a move if the position changed",
         [](R&, A a) { headless::MoveStick(a.As<UINT>(0), a.As<UINT>(1)); }},
        {"down", "1|2|1+2", "joystick buttons go down, seen at the capture's next poll",
         [](R& r, A a) { r.Buttons(a.Text(0), true); }},
        {"up", "1|2|1+2", "joystick buttons go up, seen at the capture's next poll",
         [](R& r, A a) { r.Buttons(a.Text(0), false); }},
        {"click", "ID", "a button of the main window is clicked",
         [](R& r, A a) { headless::ClickControl(r.Main(), a.As<int>(0)); }},
        {"command", "ID [CODE]", "a control command with a notification code (default 0)",
         [](R& r, A a) { r.SendCommand(a.As<int>(0), a.Size() > 1 ? a.As<WORD>(1) : WORD{0}); }},
        {"menu", "WORD", "a menu command with the whole command word",
         [](R& r, A a) { headless::Deliver(r.Main(), WM_COMMAND, a.As<WPARAM>(0), 0); }},
        {"menu-mark", "ID on|off", "sets or clears the check mark of a main window's menu item",
         [](R& r, A a) { r.MenuMark(a.As<UINT>(0), a.On(1)); }},
        {"minimise", "", "the main window is minimised (IsIconic answers TRUE)",
         [](R& r, A) { headless::SetIconic(r.Main(), true); }},
        {"restore", "", "the main window is restored from its icon",
         [](R& r, A) { headless::SetIconic(r.Main(), false); }},
        {"raw", "MESSAGE WPARAM LPARAM",
         "any message to the main window but one whose LPARAM is a text's address",
         [](R& r, A a) {
             const auto message = a.As<UINT>(0);
             // A number standing for an address would be read as one: the program trusts the
             // sender of such a message to pass a real text.
             const MessageName* named = FindMessageName(message);
             if (named != nullptr && named->parameters == MessageParameters::CodeAndText) {
                 throw ScriptError(std::string("raw cannot send ") + named->name +
                                   ": its LPARAM is a text's address");
             }
             headless::Deliver(r.Main(), message, a.As<WPARAM>(1), a.As<LPARAM>(2));
         }},
        {"notify", "CODE \"Operation\"", "the motion library's error notification",
         [](R& r, A a) {
             HWND main = r.Main();
             r.notifyNames_.push_back(a.Text(1));
             headless::Deliver(main, KTX_ERROR_MESSAGE, static_cast<WPARAM>(a.As<std::int32_t>(0)),
                               reinterpret_cast<LPARAM>(r.notifyNames_.back().c_str()));
         }},
        {"escape", "", "the Esc key", [](R& r, A) { headless::PressEscape(r.Main()); }},
        {"enter", "", "the Enter key", [](R& r, A) { headless::PressEnter(r.Main()); }},
        {"close", "", "the close box", [](R& r, A) { headless::CloseBox(r.Main()); }},
        {"type", "ID \"text\"", "the operator types into a field",
         [](R& r, A a) { headless::TypeText(r.Main(), a.As<int>(0), a.Text(1)); }},
        {"paint", "", "delivers pending paints", [](R&, A) { headless::PaintPending(); }},
        {"posted", "", "delivers posted messages", [](R&, A) { headless::DispatchPosted(); }},
        {"dump state", "[FIELD...]", "prints the program state, or the fields named",
         [](R& r, A a) { r.DumpState(a.All()); }},
        {"dump controls", "", "prints every control's text and state",
         [](R& r, A) { r.DumpControls(); }},
        {"dump menu", "", "prints the menu's check marks", [](R& r, A) { r.DumpMenu(); }},
        {"dump settings", "", "prints the settings file line by line",
         [](R& r, A) { r.DumpSettings(); }},
        {"dump clock", "", "prints the tick count",
         [](R&, A) { headless::Trace("clock " + std::to_string(headless::Now())); }},
        {"dump window", "", "prints the main window's caption and whether it is minimised",
         [](R& r, A) {
             HWND main = r.Main();
             headless::Trace("window " + headless::WindowName(main) + " " +
                             headless::Quote(headless::TextOf(main).c_str()) +
                             (headless::IconicOf(main) ? " minimised" : " restored"));
         }},
        {"pld about", "[\"NAME\"]",
         "runs the dialog library's about box for NAME (default \"Doz\"), owned by the main "
         "window when it is open",
         [](R&, A a) { PldAboutBox(Owner(), a.Size() > 0 ? a.Text(0).c_str() : "Doz", 0); }},
        {"pld axis-setup", "AXIS", "runs the dialog library's setup of AXIS of hController",
         [](R&, A a) {
             PldAxisSetupDialog(Owner(), gState.hController, a.As<std::int16_t>(0), 0, 0);
         }},
        {"pld info", "", "runs the dialog library's information on hController",
         [](R&, A) { PldControllerInfoDialog(Owner(), gState.hController, 0, 0); }},
        {"pld select", "CURRENT", "runs the dialog library's controller selection",
         [](R&, A a) { PldSelectController(Owner(), a.As<std::int16_t>(0), 0, 0); }},
        {"dump axis", "CONTROLLER AXIS",
         "prints a simulated axis: position, command, velocity, following error, state",
         [](R& r, A a) { r.DumpAxis(a); }},
    };
    return table;
}

// The action lines of an `answer dialog` block.
const std::vector<Command>& Runner::DialogActions() {
    static const std::vector<Command> table = {
        {"text", "ID \"text\"", "types into a field",
         [](R& r, A a) { headless::TypeText(r.dialog_, a.As<int>(0), a.Text(1)); }},
        {"select", "ID INDEX", "selects an item of a drop-down list",
         [](R& r, A a) { headless::SelectListItem(r.dialog_, a.As<int>(0), a.As<int>(1)); }},
        {"click", "ID", "clicks a button",
         [](R& r, A a) { headless::ClickControl(r.dialog_, a.As<int>(0)); }},
        {"result", "N", "ends the dialog with N",
         [](R& r, A a) { EndDialog(r.dialog_, static_cast<INT_PTR>(a.Int(0))); }},
        {"escape", "", "the Esc key", [](R& r, A) { headless::PressEscape(r.dialog_); }},
        {"close", "", "the close box", [](R& r, A) { headless::CloseBox(r.dialog_); }},
        {"enter", "", "the Enter key", [](R& r, A) { headless::PressEnter(r.dialog_); }},
        {"dump", "",
         "prints the dialog's caption, whether it is still open, and every control with an "
         "identifier (a list's entries, the selected one starred; a check box's mark)",
         [](R& r, A) { DumpDialog(r.dialog_); }},
    };
    return table;
}

std::string Describe(const std::vector<Command>& table) {
    std::string text;
    for (const Command& c : table) {
        text +=
            std::string("  ") + c.name + (*c.args ? " " : "") + c.args + "\n      " + c.help + "\n";
    }
    return text;
}

}  // namespace

std::string CommandHelp() {
    return "Commands:\n" + Describe(Runner::Table()) +
           "Dialog actions (indented under 'answer dialog', ended by 'end'):\n" +
           Describe(Runner::DialogActions());
}

std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const Command& c : Runner::Table()) names.emplace_back(c.name);
    for (const Command& c : Runner::DialogActions()) names.emplace_back(c.name);
    return names;
}

RunResult Run(const Script& script, const std::filesystem::path& scratch, std::size_t maxTraceLines,
              std::uint64_t maxAdvancedMs) {
    Runner runner(script, scratch, maxTraceLines, maxAdvancedMs);
    return runner.Go();
}

}  // namespace scenario
