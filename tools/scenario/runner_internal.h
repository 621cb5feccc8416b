// What the scenario runner's files share: a line's arguments, the command table, the state
// fields, the traced libraries and the runner itself. Not for use outside tools/scenario.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "lib/ketrix/api/ketrix.h"
#include "lib/ketrix/api/operations.h"
#include "lib/plondu/plondu.h"
#include "platform/headless/headless.h"
#include "tools/scenario/runner.h"
#include "tools/scenario/script.h"

namespace scenario::detail {

// A script error: stops the run with the line number and what is wrong.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- Arguments (arguments.cpp).

// A number, or a sum of them such as DOZ_BUTTON1CHG+DOZ_BUTTON2CHG, within [min, max]. A term is
// a name (the program's identifiers, the platform's and the motion library's constants) or a
// decimal, 0x hexadecimal or 0 octal integer.
long long Number(const std::string& word, long long min = std::numeric_limits<long long>::min(),
                 long long max = std::numeric_limits<long long>::max());

template <typename T>
T NumberAs(const std::string& word) {
    return static_cast<T>(
        Number(word, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

double Real(const std::string& word);
bool OnOff(const std::string& word);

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

// ---- The state fields a script may set and that a dump shows (state_fields.cpp).

// Prints the program state, or the fields named; a name that is no field is an error.
void DumpState(const std::vector<std::string>& fields);
void SetField(const std::string& name, const std::string& value);

// ---- The libraries, traced into the run's trace (traced_libraries.cpp).

const KtxApi* TracedMotionLibrary(const KtxApi* inner);
const PldApi* TracedDialogLibrary(const PldApi* inner);
// The simulator's host: the driven clock, untraced, and posts through the platform.
const KtxHost* SimulatorHost();

// ---- Commands (commands.cpp).

class Runner;

// A command of the script: its name (one or two words), its arguments as the usage shows them
// (`[X]` optional, `X...` one or more), what it does, and the action.
struct Command {
    const char* name;
    const char* args;
    const char* help;
    void (*action)(Runner&, const Args&);
};

// Finds the line's command (the longest name its first words make) and checks its number of
// arguments; `nameWords` is how many words the name took.
const Command& Resolve(const std::vector<Command>& table, const Line& l, std::size_t& nameWords);

// ---- The run (runner.cpp; the actions that need more than a line in commands.cpp).

struct MessageBoxAnswer {
    int answer;
    int eventsFirst;
};

struct DialogAnswer {
    std::vector<Line> actions;
    int eventsFirst;
};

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

    RunResult Go();
    void RunDialog(HWND dialog, const char* templateName) override;
    int AnswerMessageBox(HWND, const char* text, const char* caption, UINT) override;

  private:
    // The run.
    void Record(const std::string& line);
    std::string TraceFullMessage() const;
    [[noreturn]] void Unanswered(const std::string& what);
    void RunEventsFirst(int count);
    std::vector<Line> TakeBlock();
    void UseFake();
    void Step();
    void Execute(const Line& l);
    void DialogAction(HWND dialog, const Line& a);
    void Advancing(DWORD ms);

    // Actions that need more than a line.
    HWND Main();
    void Start();
    void Answer(const std::string& kind, const Args& a);
    void NeedSimulator() const;
    void Simulator(std::int16_t result);
    static KtxOperation Operation(const std::string& name);
    void DumpControls();
    static void DumpDialog(HWND dialog);
    static HWND Owner();
    void DumpMenu();
    void DumpAxis(const Args& a);
    void DumpSettings(const std::string& path, const std::string& label);
    void Buttons(const std::string& word, bool down);
    void SendCommand(int id, WORD code);
    void MenuMark(UINT id, bool checked);
    std::string SettingsPath() const;
    std::string UserSettingsPath() const;

    const Script& script_;
    std::filesystem::path scratch_;
    std::size_t maxTraceLines_;
    std::uint64_t maxAdvancedMs_;
    std::uint64_t advancedMs_ = 0;
    bool simulatorInUse_ = false;
    bool traceFull_ = false;
    std::string folder_ = "/opt/doz";
    std::size_t pc_ = 0;
    int depth_ = 0;
    HWND dialog_ = nullptr;  // the dialog a dialog action acts on
    RunResult result_;
    std::deque<MessageBoxAnswer> boxAnswers_;
    std::map<std::string, std::deque<DialogAnswer>> dialogAnswers_;
    std::deque<std::string> notifyNames_;
};

}  // namespace scenario::detail
