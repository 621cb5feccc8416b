// The commands of a script and the dialog actions: one table each (name, arguments, help,
// action), and the actions that need more than a line.
#include <fstream>

#include "app/main_dialog.h"
#include "app/winmain.h"
#include "core/program_state.h"
#include "core/resource_ids.h"
#include "lib/ketrix/config/controllers_file.h"
#include "lib/ketrix/simulator/simulator.h"
#include "lib/ketrix/simulator/simulator_faults.h"
#include "lib/ketrix/testing/recording_fake.h"
#include "motion/connection.h"
#include "motion/dialog_library.h"
#include "motion/motion_library.h"
#include "platform/joystick.h"
#include "platform/message_box.h"
#include "platform/message_names.h"
#include "platform/messages.h"
#include "platform/profile_text.h"
#include "platform/timer.h"
#include "platform/trace_text.h"
#include "platform/window.h"
#include "platform/window_class.h"
#include "tools/scenario/runner_internal.h"

namespace scenario {

namespace detail {

namespace {

// The menu items in menu order, for `dump menu`.
struct MenuName {
    // The identifier's spelling, made by stringising it in the list macro.
    const char* name;
    UINT id;
};
#define DOZ_MENU_NAME(name, value) MenuName{#name, name},
// One entry per DOZ_MENU_IDS item, in list order, which is the order `dump menu` prints them in.
constexpr MenuName kMenuNames[] = {DOZ_MENU_IDS(DOZ_MENU_NAME)};
#undef DOZ_MENU_NAME

// How many arguments a usage allows: [min, max], max -1 when unbounded.
std::pair<std::size_t, long> Arity(const std::string& args) {
    // min counts the words outside brackets, and max counts every word. For example, "ID [CODE]"
    // gives {1, 2}, "ANSWER [after N]" gives {1, 3}, "RESULT..." gives {1, -1} and "" gives {0,
    // 0}.
    std::size_t min = 0;
    long max = 0;
    int depth = 0;
    std::size_t i = 0;
    bool unbounded = false;
    while (i < args.size()) {
        while (i < args.size() && args[i] == ' ') ++i;
        if (i >= args.size()) break;
        // A quoted word such as "\"text\"" counts as one argument even if it holds spaces.
        const bool quoted = args[i] == '"';
        // For a quoted word, end is just past the closing quote. If the quote is never closed,
        // find gives npos and npos + 1 wraps to 0. The next line catches that and takes the rest
        // of the text.
        std::size_t end = quoted ? args.find('"', i + 1) + 1 : args.find(' ', i);
        if (end == std::string::npos || end == 0) end = args.size();
        const std::string word = args.substr(i, end - i);
        i = end;
        // Opening brackets are counted before the word is judged and closing ones after it. A word
        // that opens or closes a bracket, like "[CODE]" or "N]", is therefore still inside it and
        // optional.
        for (char c : word) depth += c == '[' ? 1 : 0;
        // Any word holding "..." makes the count unbounded, even inside brackets, as in
        // "[FIELD...]" with {0, -1}.
        if (word.find("...") != std::string::npos) unbounded = true;
        if (depth == 0) ++min;
        ++max;
        for (char c : word) depth -= c == ']' ? 1 : 0;
    }
    return {min, unbounded ? -1 : max};
}

// The command whose name is the longest run of the line's first words.
const Command* Find(const std::vector<Command>& table, const Line& l, std::size_t& nameWords) {
    const Command* best = nullptr;
    nameWords = 0;
    for (const Command& c : table) {
        std::size_t n = 0;
        std::size_t start = 0;
        const std::string name = c.name;
        bool matches = true;
        while (start <= name.size()) {
            const std::size_t space = name.find(' ', start);
            // When no space is left, space is npos and the length npos - start simply takes the
            // rest of the name.
            const std::string word = name.substr(start, space - start);
            // A line shorter than the name, or any differing word, rules the entry out.
            if (n >= l.words.size() || l.words[n] != word) {
                matches = false;
                break;
            }
            ++n;
            if (space == std::string::npos) break;
            start = space + 1;
        }
        // The comparison is strict, so of two entries matching the same number of words the
        // earlier one in the table is kept.
        if (matches && n > nameWords) {
            best = &c;
            nameWords = n;
        }
    }
    return best;
}

std::string Usage(const Command& c) {
    // The space is left out for a command without arguments, so the text is "usage: tick".
    return std::string("usage: ") + c.name + (*c.args ? " " : "") + c.args;
}

}  // namespace

// Finds the line's command and checks its number of arguments.
const Command& Resolve(const std::vector<Command>& table, const Line& l, std::size_t& nameWords) {
    // The line must hold at least one word, since the error paths below read l.words[0].
    const Command* c = Find(table, l, nameWords);
    if (!c) {
        std::string known;
        for (const Command& k : table) {
            const std::string name = k.name;
            // rfind at position 0 is a prefix test. Every command beginning with the first word
            // and a space is listed by its remaining words, so "fake bogus" reports "one of: open,
            // axes, status, ...".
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
    // The words after the command's own name are its arguments.
    const std::size_t count = l.words.size() - nameWords;
    // A negative max means there is no upper limit, and it is cast only after that test.
    if (count < min || (max >= 0 && count > static_cast<std::size_t>(max)))
        throw ScriptError(Usage(*c));
    return *c;
}

HWND Runner::Main() {
    HWND main = headless::FindDialog("MainDialog");
    // Commands that act on the main window go through this, so they fail with this message before
    // `start` or after the window ends.
    if (!main) throw ScriptError("the main window is not open (use 'start')");
    return main;
}

void Runner::Start() {
    if (headless::FindDialog("MainDialog"))
        throw ScriptError("the program is already running (its main window is open)");
    // WinMain takes a writable char pointer for its command line, so a writable empty array is
    // passed instead of a string literal.
    char commandLine[] = "";
    // This does not return until WinMain does. The trace line records its exit code.
    const int result = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL);
    headless::Trace("WinMain returns " + std::to_string(result));
}

void Runner::Answer(const std::string& kind, const Args& a) {
    int after = 0;
    // The arguments are either one word (ANSWER or TEMPLATE) or three ("X after N"). Arity already
    // allows only 1 to 3 words, and this rejects 2.
    if (a.Size() == 3) {
        if (a.Text(1) != "after") throw ScriptError("expected 'after N', not '" + a.Text(1) + "'");
        after = a.As<int>(2);
        if (after < 0) throw ScriptError("after N needs N >= 0");
    } else if (a.Size() != 1) {
        throw ScriptError("expected 'after N'");
    }
    if (kind == "msgbox") {
        // Message-box answers queue in one list in script order.
        boxAnswers_.push_back({a.As<int>(0), after});
    } else {
        // TakeBlock supplies the indented lines under this one. Each line is resolved against the
        // dialog-action table now, so a mistyped action fails when the block is read, reported
        // with its own line number, not when the dialog later opens.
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
        // Answers are queued per template name, in the order the script gives them.
        dialogAnswers_[a.Text(0)].push_back(std::move(answer));
    }
}

// The simulator's faults reach only the simulator the script set up: one left from an earlier
// run (in the same process) would make the same script run differently.
void Runner::NeedSimulator() const {
    if (!simulatorInUse_)
        throw ScriptError("no simulated controllers in use: 'library simulator' comes first");
}

void Runner::Simulator(std::int16_t result) {
    // The simulator's fault calls report refusal with a negative code. Zero and positive results
    // pass silently.
    if (result < 0) throw ScriptError("the simulator refused: code " + std::to_string(result));
}

KtxOperation Runner::Operation(const std::string& name) {
    // This is a linear search over every operation index, comparing each name the library gives
    // for an index with the script's word. The match must be exact.
    for (int i = 0; i < KTX_OP_COUNT; ++i) {
        const auto op = static_cast<KtxOperation>(i);
        if (name == KetrixOperationName(op)) return op;
    }
    throw ScriptError("no such operation '" + name + "'");
}

void Runner::DumpControls() {
    for (HWND c : headless::ChildrenOf(Main())) {
        const int id = headless::IdOf(c);
        // Controls without a positive identifier are left out of the dump.
        if (id <= 0) continue;
        std::string line = "control " + std::to_string(id) + " " + headless::ClassOf(c) + " " +
                           headless::Quote(headless::TextOf(c).c_str()) +
                           (headless::EnabledOf(c) ? " enabled" : " disabled");
        // LED windows also print their lamp state as read by CheckOf.
        if (headless::ClassOf(c) == "PLONDU_LEDWindowClass")
            line += " lamp " + std::to_string(headless::CheckOf(c));
        headless::Trace(line);
    }
}

// A dialog's caption and every control that has an identifier: class, text, state, and a
// list's entries with the selected one marked.
void Runner::DumpDialog(HWND dialog) {
    headless::Trace("dialog " + headless::WindowName(dialog) + " " +
                    headless::Quote(headless::TextOf(dialog).c_str()) +
                    (headless::DialogEnded(dialog) ? " ended" : " open"));
    for (HWND c : headless::ChildrenOf(dialog)) {
        const int id = headless::IdOf(c);
        if (id <= 0) continue;
        // The low bits of the button style give its kind. Only plain and automatic check boxes get
        // a checked/unchecked word, so radio buttons and push buttons print none.
        const DWORD type = headless::StyleOf(c) & BS_TYPEMASK;
        const bool checkBox =
            headless::ClassOf(c) == "BUTTON" && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX);
        headless::Trace("control " + std::to_string(id) + " " + headless::ClassOf(c) + " " +
                        headless::Quote(headless::TextOf(c).c_str()) +
                        (headless::EnabledOf(c) ? " enabled" : " disabled") +
                        (!checkBox                   ? ""
                         : headless::CheckOf(c) != 0 ? " checked"
                                                     : " unchecked"));
        // A line is printed for each entry ListItemsOf returns, indented by four spaces, or as "
        // * " for the one equal to the control's current selection.
        const std::vector<std::string> items = headless::ListItemsOf(c);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const bool selected = static_cast<int>(i) == headless::ListSelectionOf(c);
            headless::Trace(std::string(selected ? "  * " : "    ") + std::to_string(i) + " " +
                            headless::Quote(items[i].c_str()));
        }
    }
}

// The main window when it is open, else no owner: the library's dialogs run either way.
HWND Runner::Owner() {
    return headless::FindDialog("MainDialog");
}

void Runner::DumpMenu() {
    HWND main = Main();
    for (const MenuName& m : kMenuNames) {
        // A negative answer is taken to mean the menu has no such item, and that item is skipped.
        const int check = headless::MenuCheckOf(main, m.id);
        if (check >= 0)
            headless::Trace(std::string("menu ") + m.name + (check ? " checked" : " unchecked"));
    }
}

void Runner::DumpAxis(const Args& a) {
    NeedSimulator();
    KtxAxisSnapshot s{};
    // The first argument is the controller and the second the axis. The trace names the axis as
    // "CONTROLLER.AXIS" with the words as the script wrote them.
    const std::int16_t r = KetrixAxisSnapshot(a.As<std::int16_t>(0), a.As<std::int16_t>(1), &s);
    if (r < 0) throw ScriptError("no such simulated axis (code " + std::to_string(r) + ")");
    headless::Trace(
        "axis " + a.Text(0) + "." + a.Text(1) + " position " + trace_text::Real(s.actualPosition) +
        " command " + trace_text::Real(s.commandPosition) + " velocity " +
        trace_text::Real(s.commandVelocity) + " programmed " +
        trace_text::Real(s.programmedVelocity) + " ferror " + trace_text::Real(s.followingError) +
        (s.enabled ? " enabled" : " disabled") + (s.faulted ? " faulted" : "") +
        (s.moving ? " moving" : " at-rest") + " mode " + std::to_string(s.mode));
}

void Runner::DumpSettings(const std::string& path, const std::string& label) {
    // A missing file prints one "no file" line.
    if (!headless::FileExists(path)) {
        headless::Trace(label + ": no file");
        return;
    }
    const std::string text = headless::FileText(path);
    std::size_t start = 0;
    // Each '\n'-ended piece becomes one trace line with the label. A final newline adds no empty
    // line, and an empty file prints nothing.
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        headless::Trace(label + ": " + text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

void Runner::Buttons(const std::string& word, bool down) {
    UINT bits = 0;
    // Each character is read on its own, so "1+2", "12" and "2+1" all give both bits, and '+' adds
    // nothing.
    for (char c : word) {
        if (c == '1')
            bits |= DOZ_BUTTON1;
        else if (c == '2')
            bits |= DOZ_BUTTON2;
        else if (c != '+')
            throw ScriptError("buttons are 1, 2 or 1+2");
    }
    // Buttons not named are left as they were.
    down ? headless::PressButtons(bits) : headless::ReleaseButtons(bits);
}

void Runner::SendCommand(int id, WORD code) {
    HWND main = Main();
    HWND control = nullptr;
    // The last child with that identifier is taken. With none, LPARAM is null and the command is
    // still delivered.
    for (HWND c : headless::ChildrenOf(main)) {
        if (headless::IdOf(c) == id) control = c;
    }
    // MAKELONG puts the identifier in the low word and the notification code in the high word. For
    // example, id 5 with code 0 gives a wParam of 5.
    headless::Deliver(main, WM_COMMAND, MAKELONG(static_cast<WORD>(id), code),
                      reinterpret_cast<LPARAM>(control));
}

void Runner::MenuMark(UINT id, bool checked) {
    // SetMenuCheck answers false when the main window's menu has no item with this id.
    if (!headless::SetMenuCheck(Main(), id, checked))
        throw ScriptError("the main window's menu has no item " + std::to_string(id));
}

std::string Runner::SettingsPath() const {
    // The settings file sits in the folder that `program-folder` set.
    return folder_ + "/brisko.ini";
}

std::string Runner::UserSettingsPath() const {
    // The user's copy of the settings file has the same name in the user's profile folder, so the
    // two paths differ only in the folder.
    return headless::UserProfileFolder() + "/brisko.ini";
}

using R = Runner;
using A = const Args&;

const std::vector<Command>& Runner::Table() {
    // The table is built once, on the first call. Find reads it in order, so when two entries
    // match the same number of words, the earlier one wins. Each entry holds a name, an argument
    // pattern (read by Arity for counting), a help text and an action taking the runner and the
    // arguments.
    static const std::vector<Command> table = {
        // ---- Set-up.
        {"library", "fake|simulator",
         "the motion library: the recording fake (the default) or the simulated controllers, on "
         "the script's clock",
         [](R& r, A a) {
             if (a.Text(0) == "fake") {
                 r.UseFake();
             } else if (a.Text(0) == "simulator") {
                 // SimulatorHost is handed to the simulator, and a null result means no simulator
                 // could be made.
                 const KtxApi* sim = KetrixSimulator(SimulatorHost());
                 if (!sim) throw ScriptError("the simulator is not available");
                 // This flag is what NeedSimulator checks, so the `sim` fault commands work only
                 // after this branch.
                 r.simulatorInUse_ = true;
                 // The simulator is wrapped by TracedMotionLibrary before it is bound.
                 BindMotionLibrary(TracedMotionLibrary(sim));
             } else {
                 throw ScriptError("expected fake or simulator, not '" + a.Text(0) + "'");
             }
         }},
        {"fake open", "CONTROLLER RESULT",
         "KtxOpen of the controller answers RESULT (default: the number + 1)",
         [](R&, A a) {
             // The first argument is the controller number and the second the result its open call
             // gives.
             KtxRecordingFake::Instance().SetOpenResult(a.As<std::int16_t>(0),
                                                        a.As<std::int16_t>(1));
         }},
        {"fake axes", "COUNT", "the axis count of the configuration record (default 4)",
         [](R&, A a) { KtxRecordingFake::Instance().SetAxisCount(a.As<std::int16_t>(0)); }},
        {"fake status", "AXIS CONDITION on|off",
         "the axis's status word holds the condition or not",
         [](R&, A a) {
             const auto condition = a.As<std::int16_t>(1);
             // A condition outside 0 to 31 is refused before it reaches the fake.
             if (condition < 0 || condition > 31)
                 throw ScriptError("a condition is a bit number from 0 to 31");
             KtxRecordingFake::Instance().SetCondition(a.As<std::int16_t>(0), condition, a.On(2));
         }},
        {"fake decode", "STATUS CONDITION ANSWER",
         "KtxDecodeStatus of that status word and condition answers ANSWER (any 16-bit value)",
         [](R&, A a) {
             // The status word is read as unsigned 32-bit, and the condition and answer as 16-bit.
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
             // Each argument queues one result, in order.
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
         "the simulator's controllers file (read by the next 'library simulator'); simulated "
         "controllers only",
         [](R& r, A a) {
             // Scripts, and the fuzzer that writes them, never reach a real machine: a LinuxCNC
             // entry would connect to whatever listens at its address and jog it.
             std::string problems;
             // Every parsed entry is checked before anything is written, so one machine entry
             // leaves the scratch file unchanged. Problems found while parsing land in problems,
             // which is not read here.
             for (const auto& setup : ketrix::ParseControllers(a.Text(0), "", problems)) {
                 if (setup.driver != ketrix::Driver::Simulator)
                     throw ScriptError("controller " + std::to_string(setup.number) +
                                       " is a machine, not a simulated controller: scripts never "
                                       "reach a real machine");
             }
             // The text is written exactly as given, replacing any earlier file, to
             // controllers.ini in the scratch folder.
             std::ofstream(r.scratch_ / "controllers.ini", std::ios::binary | std::ios::trunc)
                 << a.Text(0);
         }},
        {"sim fail", "OPERATION COUNT CODE",
         "the next COUNT calls of OPERATION (e.g. KtxGo) fail with CODE",
         [](R& r, A a) {
             r.NeedSimulator();
             // The operation name goes through Operation, so an unknown name fails before the
             // simulator is called.
             r.Simulator(KetrixFailNextCalls(Operation(a.Text(0)), a.As<std::uint32_t>(1),
                                             a.As<std::int16_t>(2)));
         }},
        {"sim freeze", "CONTROLLER AXIS on|off", "the axis stops following its command",
         [](R& r, A a) {
             r.NeedSimulator();
             // on becomes 1 and off becomes 0 for the simulator's call.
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
             // Unlike the other sim commands, its return value is not passed to Simulator.
             KetrixClearFaults();
         }},
        {"program-folder", "\"/path\"", "the folder of the program file (default /opt/doz)",
         [](R& r, A a) {
             // Later settings paths are built from this folder, so `settings` and `dump settings`
             // lines that come after it use the new folder.
             r.folder_ = a.Text(0);
             // The module path is the folder plus "/doz".
             headless::SetModulePath(r.folder_ + "/doz");
         }},
        {"program-folder read-only", "",
         "no file can be made or replaced in the program folder, as for an installed program",
         [](R& r, A) { headless::SetFolderReadOnly(r.folder_, true); }},
        {"settings", "\"text\"", "the settings file's text in the program folder",
         [](R& r, A a) { headless::SetFileText(r.SettingsPath(), a.Text(0)); }},
        {"user-settings", "\"text\"",
         "the text of the user's own copy of the settings file, in the user's configuration folder",
         [](R& r, A a) { headless::SetFileText(r.UserSettingsPath(), a.Text(0)); }},
        {"settings read-only", "", "writes to the settings file fail",
         [](R& r, A) { headless::SetReadOnly(r.SettingsPath(), true); }},
        {"settings in-use", "on|off", "another Doz holds the settings file's lock, or has ended",
         [](R& r, A a) { headless::SetProfileLockedElsewhere(r.SettingsPath(), a.On(0)); }},
        {"settings too-large", "",
         "a comment line at the settings file's end makes it one byte larger than a profile "
         "file may be",
         [](R& r, A) {
             // The comment line is appended after a newline and then padded with spaces. The final
             // size is always kMaxFileSize + 1: if the text were already longer, resize would cut
             // it to that size.
             std::string text = headless::FileText(r.SettingsPath()) + "\n;";
             text.resize(profile_text::kMaxFileSize + 1, ' ');
             headless::SetFileText(r.SettingsPath(), text);
         }},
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
             // The four ranges are stored in argument order: X minimum, X maximum, Y minimum, Y
             // maximum.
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
             // SetNow answers false for a time earlier than the clock, and the error reports the
             // reading it kept.
             if (!headless::SetNow(a.As<DWORD>(0))) {
                 throw ScriptError("the clock never runs back: it reads " +
                                   std::to_string(headless::Now()));
             }
         }},
        {"set", "FIELD VALUE", "sets a field of the program state, e.g. xAxis.deadBand",
         [](R&, A a) { SetField(a.Text(0), a.Text(1)); }},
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
             // controllerId is set first, so it is already in the state while OpenController runs.
             gState.controllerId = a.As<std::int16_t>(0);
             // The returned handle goes to hController, which the `pld` commands use.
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
         "moves the clock on, at most an hour (3600000), delivering timers as they fall due; one "
         "that fell due during a jump (clock, a sleep) is delivered once",
         [](R& r, A a) {
             // Advancing is told of the step before the clock moves and timers are delivered.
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
             // The message number may be a name from the number table, such as WM_TIMER.
             const auto message = a.As<UINT>(0);
             // A number standing for an address would be read as one: the program trusts the
             // sender of such a message to pass a real text.
             const MessageName* named = FindMessageName(message);
             // Messages with no entry in the name table are sent as given.
             if (named != nullptr && named->parameters == MessageParameters::CodeAndText) {
                 throw ScriptError(std::string("raw cannot send ") + named->name +
                                   ": its LPARAM is a text's address");
             }
             headless::Deliver(r.Main(), message, a.As<WPARAM>(1), a.As<LPARAM>(2));
         }},
        {"notify", "CODE \"Operation\"", "the motion library's error notification",
         [](R& r, A a) {
             HWND main = r.Main();
             // The text is kept in a member, so the pointer passed as LPARAM refers to storage the
             // runner owns, not to a temporary that ends with this lambda.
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
         [](R&, A a) { DumpState(a.All()); }},
        {"dump controls", "", "prints every control's text and state",
         [](R& r, A) { r.DumpControls(); }},
        {"dump menu", "", "prints the menu's check marks", [](R& r, A) { r.DumpMenu(); }},
        {"dump settings", "", "prints the settings file line by line",
         [](R& r, A) { r.DumpSettings(r.SettingsPath(), "settings"); }},
        {"dump user-settings", "", "prints the user's own copy of the settings file line by line",
         [](R& r, A) { r.DumpSettings(r.UserSettingsPath(), "user settings"); }},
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
             // The dialog uses whatever hController holds, for example the handle `connect`
             // stored.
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
    // The table's order is also the order of `help` and of CommandNames.
    return table;
}

// The action lines of an `answer dialog` block.
const std::vector<Command>& Runner::DialogActions() {
    // Every action works on dialog_, the dialog being answered at that moment. These are only
    // resolved when the block is read and run when the dialog opens.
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

namespace {

// Each entry gives two lines: the name and argument pattern indented by two spaces, then the help
// text indented by six.
std::string Describe(const std::vector<Command>& table) {
    std::string text;
    for (const Command& c : table) {
        text +=
            std::string("  ") + c.name + (*c.args ? " " : "") + c.args + "\n      " + c.help + "\n";
    }
    return text;
}

}  // namespace

}  // namespace detail

using detail::Command;
using detail::Describe;
using detail::Runner;

std::string CommandHelp() {
    // Commands are listed first, then dialog actions, each under its heading.
    return "Commands:\n" + Describe(Runner::Table()) +
           "Dialog actions (indented under 'answer dialog', ended by 'end'):\n" +
           Describe(Runner::DialogActions());
}

std::vector<std::string> CommandNames() {
    // Dialog action names follow the commands, so a name found in both tables, such as "click",
    // appears twice.
    std::vector<std::string> names;
    for (const Command& c : Runner::Table()) names.emplace_back(c.name);
    for (const Command& c : Runner::DialogActions()) names.emplace_back(c.name);
    return names;
}

}  // namespace scenario
