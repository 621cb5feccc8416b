#include "tools/scenario/runner.h"

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

#include "app/main_dialog.h"
#include "app/program_state.h"
#include "app/winmain.h"
#include "lib/ketrix/recording_fake.h"
#include "lib/ketrix/simulator.h"
#include "lib/ketrix/simulator_faults.h"
#include "lib/ketrix/simulator_parameters.h"
#include "lib/ketrix/traced_api.h"
#include "lib/plondu/axis_store.h"
#include "motion/dialog_library.h"
#include "motion/motion_library.h"
#include "platform/headless/headless.h"
#include "platform/joystick.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/trace_text.h"
#include "platform/window.h"
#include "platform/window_class.h"
#include "res/resource_ids.h"

namespace scenario {

namespace {

// A script error: stops the run with the line number and what is wrong.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const std::map<std::string, long long>& Names() {
    static const std::map<std::string, long long> names = {
        {"IDOK", IDOK},
        {"IDCANCEL", IDCANCEL},
        {"IDABORT", IDABORT},
        {"IDRETRY", IDRETRY},
        {"IDIGNORE", IDIGNORE},
        {"IDYES", IDYES},
        {"IDNO", IDNO},
        {"IDC_X_READOUT", IDC_X_READOUT},
        {"IDC_X_LED", IDC_X_LED},
        {"IDC_Y_READOUT", IDC_Y_READOUT},
        {"IDC_Y_LED", IDC_Y_LED},
        {"IDC_X_LABEL", IDC_X_LABEL},
        {"IDC_Y_LABEL", IDC_Y_LABEL},
        {"IDC_X_ON", IDC_X_ON},
        {"IDC_X_OFF", IDC_X_OFF},
        {"IDC_X_ZERO", IDC_X_ZERO},
        {"IDC_Y_ON", IDC_Y_ON},
        {"IDC_Y_OFF", IDC_Y_OFF},
        {"IDC_Y_ZERO", IDC_Y_ZERO},
        {"IDC_INDEX", IDC_INDEX},
        {"IDC_TOTAL", IDC_TOTAL},
        {"IDC_LEARN", IDC_LEARN},
        {"IDC_FORGET", IDC_FORGET},
        {"IDC_CLEAR", IDC_CLEAR},
        {"IDC_REWIND", IDC_REWIND},
        {"IDC_STOP", IDC_STOP},
        {"IDC_RUN", IDC_RUN},
        {"IDC_PLOT", IDC_PLOT},
        {"IDC_POSITION_GROUP", IDC_POSITION_GROUP},
        {"IDM_X_AXIS", IDM_X_AXIS},
        {"IDM_Y_AXIS", IDM_Y_AXIS},
        {"IDM_JOYSTICK", IDM_JOYSTICK},
        {"IDM_CALIBRATE", IDM_CALIBRATE},
        {"IDM_AUTO_INIT", IDM_AUTO_INIT},
        {"IDM_SAVE_AXES", IDM_SAVE_AXES},
        {"IDM_CONTROLLER_INFO", IDM_CONTROLLER_INFO},
        {"IDM_SELECT_CONTROLLER", IDM_SELECT_CONTROLLER},
        {"IDM_RESET", IDM_RESET},
        {"IDM_EXIT", IDM_EXIT},
        {"IDM_HELP_TOPICS", IDM_HELP_TOPICS},
        {"IDM_WEB", IDM_WEB},
        {"IDM_ABOUT", IDM_ABOUT},
        {"IDC_CFG_X_AXIS", IDC_CFG_X_AXIS},
        {"IDC_CFG_X_DISPLAY", IDC_CFG_X_DISPLAY},
        {"IDC_CFG_X_FAST", IDC_CFG_X_FAST},
        {"IDC_CFG_X_SLOW", IDC_CFG_X_SLOW},
        {"IDC_CFG_X_MAX", IDC_CFG_X_MAX},
        {"IDC_CFG_X_MIN", IDC_CFG_X_MIN},
        {"IDC_CFG_X_DEADBAND", IDC_CFG_X_DEADBAND},
        {"IDC_CFG_X_ZERO", IDC_CFG_X_ZERO},
        {"IDC_CFG_X_FLIP", IDC_CFG_X_FLIP},
        {"IDC_CFG_Y_AXIS", IDC_CFG_Y_AXIS},
        {"IDC_CFG_Y_DISPLAY", IDC_CFG_Y_DISPLAY},
        {"IDC_CFG_Y_FAST", IDC_CFG_Y_FAST},
        {"IDC_CFG_Y_SLOW", IDC_CFG_Y_SLOW},
        {"IDC_CFG_Y_MAX", IDC_CFG_Y_MAX},
        {"IDC_CFG_Y_MIN", IDC_CFG_Y_MIN},
        {"IDC_CFG_Y_DEADBAND", IDC_CFG_Y_DEADBAND},
        {"IDC_CFG_Y_ZERO", IDC_CFG_Y_ZERO},
        {"IDC_CFG_Y_FLIP", IDC_CFG_Y_FLIP},
        {"IDC_CFG_HELP", IDC_CFG_HELP},
        {"WM_CLOSE", WM_CLOSE},
        {"WM_INITDIALOG", WM_INITDIALOG},
        {"WM_COMMAND", WM_COMMAND},
        {"WM_TIMER", WM_TIMER},
        {"WM_USER", WM_USER},
        {"MM_DOZ1MOVE", MM_DOZ1MOVE},
        {"MM_DOZ1BUTTONDOWN", MM_DOZ1BUTTONDOWN},
        {"MM_DOZ1BUTTONUP", MM_DOZ1BUTTONUP},
        {"KTX_ERROR_MESSAGE", KTX_ERROR_MESSAGE},
        {"DOZ_BUTTON1CHG", 0x100},
        {"DOZ_BUTTON2CHG", 0x200},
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
    return names;
}

long long Number(const std::string& word) {
    if (auto it = Names().find(word); it != Names().end()) return it->second;
    // Sums such as DOZ_BUTTON1CHG+DOZ_BUTTON2CHG.
    if (const auto plus = word.find('+'); plus != std::string::npos && plus > 0) {
        return Number(word.substr(0, plus)) + Number(word.substr(plus + 1));
    }
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(word.c_str(), &end, 0);
    if (word.empty() || *end != '\0' || errno != 0)
        throw ScriptError("not a number: '" + word + "'");
    return value;
}

double Real(const std::string& word) {
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (word.empty() || *end != '\0') throw ScriptError("not a real number: '" + word + "'");
    return value;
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
            [field](const std::string& w) { *field = static_cast<T>(Number(w)); }};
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

std::string Ret(long long v) {
    return " = " + std::to_string(v);
}

BOOL TPldInit() {
    BOOL r;
    {
        headless::QuietScope quiet;
        r = gInnerPld->Init();
    }
    headless::Trace("PldInit()" + Ret(r));
    return r;
}
std::int32_t TPldAboutBox(HWND owner, const char* name, std::int32_t z) {
    headless::Trace("PldAboutBox(" + headless::WindowName(owner) + ", " + headless::Quote(name) +
                    ", " + std::to_string(z) + ") opens");
    headless::QuietScope quiet;
    const std::int32_t r = gInnerPld->AboutBox(owner, name, z);
    headless::Trace("PldAboutBox" + Ret(r));
    return r;
}
std::int32_t TPldAxisSetup(HWND owner, std::int16_t h, std::int16_t axis, std::int32_t a,
                           std::int32_t b) {
    headless::Trace("PldAxisSetupDialog(" + headless::WindowName(owner) + ", " + std::to_string(h) +
                    ", " + std::to_string(axis) + ", " + std::to_string(a) + ", " +
                    std::to_string(b) + ") opens");
    headless::QuietScope quiet;
    const std::int32_t r = gInnerPld->AxisSetupDialog(owner, h, axis, a, b);
    headless::Trace("PldAxisSetupDialog" + Ret(r));
    return r;
}
std::int32_t TPldInfo(HWND owner, std::int16_t h, std::int32_t a, std::int32_t b) {
    headless::Trace("PldControllerInfoDialog(" + headless::WindowName(owner) + ", " +
                    std::to_string(h) + ", " + std::to_string(a) + ", " + std::to_string(b) +
                    ") opens");
    headless::QuietScope quiet;
    const std::int32_t r = gInnerPld->ControllerInfoDialog(owner, h, a, b);
    headless::Trace("PldControllerInfoDialog" + Ret(r));
    return r;
}
std::int16_t TPldInitAll(std::int16_t h, std::int32_t a, std::int32_t b, std::int32_t c) {
    std::int16_t r;
    {
        headless::QuietScope quiet;
        r = gInnerPld->InitAllAxes(h, a, b, c);
    }
    headless::Trace("PldInitAllAxes(" + std::to_string(h) + ", " + std::to_string(a) + ", " +
                    std::to_string(b) + ", " + std::to_string(c) + ")" + Ret(r));
    return r;
}
std::int16_t TPldSaveAll(std::int16_t h, std::int32_t a, std::int32_t b, std::int32_t c) {
    std::int16_t r;
    {
        headless::QuietScope quiet;
        r = gInnerPld->SaveAllAxes(h, a, b, c);
    }
    headless::Trace("PldSaveAllAxes(" + std::to_string(h) + ", " + std::to_string(a) + ", " +
                    std::to_string(b) + ", " + std::to_string(c) + ")" + Ret(r));
    return r;
}
std::int16_t TPldSelect(HWND owner, std::int16_t current, std::int32_t a, std::int32_t b) {
    headless::Trace("PldSelectController(" + headless::WindowName(owner) + ", " +
                    std::to_string(current) + ", " + std::to_string(a) + ", " + std::to_string(b) +
                    ") opens");
    headless::QuietScope quiet;
    const std::int16_t r = gInnerPld->SelectController(owner, current, a, b);
    headless::Trace("PldSelectController" + Ret(r));
    return r;
}

constexpr PldApi kTracedPld{TPldInit,    TPldAboutBox, TPldAxisSetup, TPldInfo,
                            TPldInitAll, TPldSaveAll,  TPldSelect};

// ---- The simulator's host: the driven clock, untraced, and posts through the platform.

std::uint32_t SimNow(void*) {
    return headless::Now();
}
void SimPost(void*, void* window, std::uint32_t message, std::uint32_t wParam,
             std::intptr_t lParam) {
    PostMessageA(static_cast<HWND>(window), message, wParam, lParam);
}
void SimDelay(void*, std::uint32_t ms) {
    headless::SetNow(headless::Now() + ms);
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

class Runner final : public headless::Driver {
  public:
    explicit Runner(const Script& script) : script_(script) {}

    RunResult Go() {
        ResetProgramState();
        headless::Reset();
        headless::SetTrace([this](const std::string& line) { result_.trace.push_back(line); });
        headless::SetDriver(this);
        KtxRecordingFake::Instance().Reset();
        // The simulator and the axis store read nothing of the user's own configuration.
        scratch_ =
            std::filesystem::temp_directory_path() / ("doz-scenario-" + std::to_string(::getpid()));
        std::filesystem::remove_all(scratch_);
        std::filesystem::create_directories(scratch_);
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
        headless::SetDriver(nullptr);
        headless::SetTrace(nullptr);
        KetrixSetConfigurationPath(nullptr);
        PlonduSetAxisStorePath(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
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

    void Need(const Line& l, std::size_t count, const char* usage) {
        if (l.words.size() != count) throw ScriptError(std::string("usage: ") + usage);
    }

    void UseFake() {
        BindMotionLibrary(KtxTraced(KtxRecordingFake::Instance().Table(),
                                    KtxTraceSink{nullptr, TraceLine, TraceWindow}));
    }

    void Step() {
        const Line& l = script_.lines[pc_++];
        current_ = &l;
        std::string echo = ">";
        for (const std::string& w : l.words) echo += " " + w;
        headless::Trace(echo);
        try {
            Execute(l);
        } catch (const ScriptError& e) {
            // A line run inside a modal loop that this line opened has named itself already.
            const std::string what = e.what();
            if (what.rfind(script_.path + ":", 0) == 0) throw;
            throw ScriptError(script_.path + ":" + std::to_string(l.number) + ": " + what);
        }
    }

    void Execute(const Line& l) {
        const std::string& cmd = l.words[0];
        const auto& w = l.words;
        if (cmd == "library") {
            Need(l, 2, "library fake|simulator");
            if (w[1] == "fake") {
                UseFake();
            } else if (w[1] == "simulator") {
                const KtxApi* sim = KetrixSimulator(&kSimHost);
                if (!sim) throw ScriptError("the simulator is not available");
                BindMotionLibrary(KtxTraced(sim, KtxTraceSink{nullptr, TraceLine, TraceWindow}));
            } else {
                throw ScriptError("usage: library fake|simulator");
            }
        } else if (cmd == "fake") {
            Fake(l);
        } else if (cmd == "sim") {
            Simulator(l);
        } else if (cmd == "joystick") {
            JoystickSetup(l);
        } else if (cmd == "answer") {
            Answer(l);
        } else if (cmd == "program-folder") {
            Need(l, 2, "program-folder \"/path\"");
            folder_ = w[1];
            headless::SetModulePath(folder_ + "/doz");
        } else if (cmd == "settings") {
            if (w.size() == 2 && w[1] == "read-only") {
                headless::SetReadOnly(SettingsPath(), true);
            } else {
                Need(l, 2, "settings \"text\" | settings read-only");
                headless::SetFileText(SettingsPath(), w[1]);
            }
        } else if (cmd == "shell") {
            Need(l, 3, "shell result N");
            if (w[1] != "result") throw ScriptError("usage: shell result N");
            headless::SetShellResult(static_cast<INT_PTR>(Number(w[2])));
        } else if (cmd == "timer") {
            Need(l, 3, "timer fail N");
            if (w[1] != "fail") throw ScriptError("usage: timer fail N");
            headless::FailSetTimer(static_cast<int>(Number(w[2])));
        } else if (cmd == "clock") {
            Need(l, 2, "clock MS");
            headless::SetNow(static_cast<DWORD>(Number(w[1])));
        } else if (cmd == "advance") {
            Need(l, 2, "advance MS");
            headless::Advance(static_cast<DWORD>(Number(w[1])));
        } else if (cmd == "set") {
            Need(l, 3, "set FIELD VALUE");
            for (const Field& f : StateFields()) {
                if (f.name == w[1]) return f.set(w[2]);
            }
            throw ScriptError("no state field '" + w[1] + "'");
        } else if (cmd == "start") {
            Need(l, 1, "start");
            const int result = WinMain(GetModuleHandleA(nullptr), nullptr, "", SW_SHOWNORMAL);
            headless::Trace("WinMain returns " + std::to_string(result));
        } else if (cmd == "capture") {
            // Stands in for the capture that start-up begins.
            Need(l, 1, "capture");
            dozSetCapture(Main(), JOYSTICKID1, 55, TRUE);
        } else if (cmd == "open") {
            // Stands in for start-up's open: the controller, its axes in jog mode, notifications.
            Need(l, 2, "open CONTROLLER");
            const std::int16_t h = KtxOpen(static_cast<std::int16_t>(Number(w[1])), 2, "");
            if (h > 0) {
                CONFIG_RECORD record{};
                KtxGetConfiguration(h, &record);
                for (std::int16_t axis = 1; axis <= AxisCount(record); ++axis) {
                    KtxSetOperatingMode(h, axis, 0, MODE_JOG);
                }
                KtxErrorNotify(Main(), h, -2);
            }
            gState.hController = h;
        } else if (cmd == "poll") {
            // Stands in for the status tick's reads of both status words.
            Need(l, 1, "poll");
            gState.xStatus = KtxGetStatus(gState.hController, gState.xAxis.axis);
            gState.yStatus = KtxGetStatus(gState.hController, gState.yAxis.axis);
        } else if (cmd == "tick") {
            Need(l, 1, "tick");
            headless::FireTimers();
        } else if (cmd == "move") {
            Need(l, 3, "move X Y");
            headless::MoveStick(static_cast<UINT>(Number(w[1])), static_cast<UINT>(Number(w[2])));
        } else if (cmd == "down" || cmd == "up") {
            Need(l, 2, "down|up 1|2|1+2");
            UINT bits = 0;
            for (char c : w[1]) {
                if (c == '1')
                    bits |= 1;
                else if (c == '2')
                    bits |= 2;
                else if (c != '+')
                    throw ScriptError("buttons are 1, 2 or 1+2");
            }
            cmd == "down" ? headless::PressButtons(bits) : headless::ReleaseButtons(bits);
        } else if (cmd == "click") {
            Need(l, 2, "click ID");
            headless::ClickControl(Main(), static_cast<int>(Number(w[1])));
        } else if (cmd == "command") {
            if (w.size() < 2 || w.size() > 3) throw ScriptError("usage: command ID [CODE]");
            HWND main = Main();
            const int id = static_cast<int>(Number(w[1]));
            const WORD code = w.size() == 3 ? static_cast<WORD>(Number(w[2])) : 0;
            HWND control = nullptr;
            for (HWND c : headless::ChildrenOf(main)) {
                if (headless::IdOf(c) == id) control = c;
            }
            headless::Deliver(main, WM_COMMAND, MAKELONG(static_cast<WORD>(id), code),
                              reinterpret_cast<LPARAM>(control));
        } else if (cmd == "menu") {
            Need(l, 2, "menu ID (the whole command word)");
            headless::Deliver(Main(), WM_COMMAND, static_cast<WPARAM>(Number(w[1])), 0);
        } else if (cmd == "raw") {
            Need(l, 4, "raw MESSAGE WPARAM LPARAM");
            headless::Deliver(Main(), static_cast<UINT>(Number(w[1])),
                              static_cast<WPARAM>(Number(w[2])), static_cast<LPARAM>(Number(w[3])));
        } else if (cmd == "notify") {
            Need(l, 3, "notify CODE \"Operation\"");
            notifyNames_.push_back(w[2]);
            headless::Deliver(Main(), KTX_ERROR_MESSAGE,
                              static_cast<WPARAM>(static_cast<std::int32_t>(Number(w[1]))),
                              reinterpret_cast<LPARAM>(notifyNames_.back().c_str()));
        } else if (cmd == "escape") {
            headless::PressEscape(Main());
        } else if (cmd == "enter") {
            headless::PressEnter(Main());
        } else if (cmd == "close") {
            headless::CloseBox(Main());
        } else if (cmd == "type") {
            Need(l, 3, "type ID \"text\"");
            headless::TypeText(Main(), static_cast<int>(Number(w[1])), w[2]);
        } else if (cmd == "paint") {
            headless::PaintPending();
        } else if (cmd == "posted") {
            headless::DispatchPosted();
        } else if (cmd == "dump") {
            if (w.size() < 2)
                throw ScriptError("usage: dump state [FIELD...] | dump controls | dump menu");
            Dump(w[1], std::vector<std::string>(w.begin() + 2, w.end()));
        } else {
            throw ScriptError("unknown command '" + cmd + "'");
        }
    }

    void Fake(const Line& l) {
        auto& fake = KtxRecordingFake::Instance();
        const auto& w = l.words;
        if (w.size() < 2) throw ScriptError("usage: fake WHAT ...");
        const std::string& what = w[1];
        if (what == "open") {
            Need(l, 4, "fake open CONTROLLER RESULT");
            fake.SetOpenResult(static_cast<std::int16_t>(Number(w[2])),
                               static_cast<std::int16_t>(Number(w[3])));
        } else if (what == "axes") {
            Need(l, 3, "fake axes COUNT");
            fake.SetAxisCount(static_cast<std::int16_t>(Number(w[2])));
        } else if (what == "status") {
            Need(l, 5, "fake status AXIS CONDITION on|off");
            if (w[4] != "on" && w[4] != "off")
                throw ScriptError("usage: fake status AXIS CONDITION on|off");
            fake.SetCondition(static_cast<std::int16_t>(Number(w[2])),
                              static_cast<std::int16_t>(Number(w[3])), w[4] == "on");
        } else if (what == "position" || what == "velocity" || what == "ferror") {
            Need(l, 4, "fake position|velocity|ferror AXIS VALUE");
            const auto axis = static_cast<std::int16_t>(Number(w[2]));
            const double v = Real(w[3]);
            if (what == "position")
                fake.SetPosition(axis, v);
            else if (what == "velocity")
                fake.SetVelocity(axis, v);
            else
                fake.SetFollowingError(axis, v);
        } else if (what == "check-error") {
            if (w.size() < 3) throw ScriptError("usage: fake check-error RESULT...");
            for (std::size_t i = 2; i < w.size(); ++i)
                fake.QueueCheckError(static_cast<std::int16_t>(Number(w[i])));
        } else if (what == "error-text") {
            Need(l, 4, "fake error-text CODE \"text\"");
            fake.SetErrorText(static_cast<std::int16_t>(Number(w[2])), w[3]);
        } else if (what == "result") {
            Need(l, 4, "fake result OPERATION VALUE");
            fake.SetResult(w[2], static_cast<std::int16_t>(Number(w[3])));
        } else {
            throw ScriptError("unknown fake setting '" + what + "'");
        }
    }

    static KtxOperation Operation(const std::string& name) {
        for (int i = 0; i < KTX_OP_COUNT; ++i) {
            const auto op = static_cast<KtxOperation>(i);
            if (name == KetrixOperationName(op)) return op;
        }
        throw ScriptError("no such operation '" + name + "'");
    }

    static bool OnOff(const std::string& word) {
        if (word != "on" && word != "off")
            throw ScriptError("expected on or off, not '" + word + "'");
        return word == "on";
    }

    // Faults of the simulated controllers, and its controllers file.
    void Simulator(const Line& l) {
        const auto& w = l.words;
        if (w.size() < 2) throw ScriptError("usage: sim WHAT ...");
        const std::string& what = w[1];
        auto i16 = [&](std::size_t i) { return static_cast<std::int16_t>(Number(w[i])); };
        std::int16_t result = 0;
        if (what == "controllers") {
            Need(l, 3, "sim controllers \"file text\" (read when 'library simulator' runs)");
            std::ofstream(scratch_ / "controllers.ini", std::ios::binary | std::ios::trunc) << w[2];
        } else if (what == "fail") {
            Need(l, 5, "sim fail OPERATION COUNT CODE");
            result = KetrixFailNextCalls(Operation(w[2]), static_cast<std::uint32_t>(Number(w[3])),
                                         i16(4));
        } else if (what == "freeze") {
            Need(l, 5, "sim freeze CONTROLLER AXIS on|off");
            result = KetrixFreezeAxis(i16(2), i16(3), OnOff(w[4]) ? 1 : 0);
        } else if (what == "ferror-offset") {
            Need(l, 5, "sim ferror-offset CONTROLLER AXIS VALUE");
            result = KetrixSetFollowingErrorOffset(i16(2), i16(3), Real(w[4]));
        } else if (what == "read-delay") {
            Need(l, 4, "sim read-delay CONTROLLER MS");
            result = KetrixSetExtraReadDelay(i16(2), static_cast<std::uint32_t>(Number(w[3])));
        } else if (what == "unresponsive") {
            Need(l, 4, "sim unresponsive CONTROLLER on|off");
            result = KetrixSetUnresponsive(i16(2), OnOff(w[3]) ? 1 : 0);
        } else if (what == "clear") {
            KetrixClearFaults();
        } else {
            throw ScriptError("unknown simulator setting '" + what + "'");
        }
        if (result < 0) throw ScriptError("the simulator refused: code " + std::to_string(result));
    }

    void JoystickSetup(const Line& l) {
        auto& js = headless::Joystick();
        const auto& w = l.words;
        if (w.size() < 3) throw ScriptError("usage: joystick WHAT VALUE...");
        const std::string& what = w[1];
        if (what == "devices")
            js.deviceCount = static_cast<UINT>(Number(w[2]));
        else if (what == "unplugged")
            js.unpluggedReads = static_cast<UINT>(Number(w[2]));
        else if (what == "read-error")
            js.readError = static_cast<UINT>(Number(w[2]));
        else if (what == "caps-error")
            js.capsResult = static_cast<UINT>(Number(w[2]));
        else if (what == "capture-error")
            js.captureResult = static_cast<UINT>(Number(w[2]));
        else if (what == "caps") {
            Need(l, 6, "joystick caps XMIN XMAX YMIN YMAX");
            js.xMin = static_cast<UINT>(Number(w[2]));
            js.xMax = static_cast<UINT>(Number(w[3]));
            js.yMin = static_cast<UINT>(Number(w[4]));
            js.yMax = static_cast<UINT>(Number(w[5]));
        } else {
            throw ScriptError("unknown joystick setting '" + what + "'");
        }
    }

    // answer msgbox ANSWER [after N]
    // answer dialog TEMPLATE [after N]   followed by action lines and `end`
    void Answer(const Line& l) {
        const auto& w = l.words;
        if (w.size() < 3)
            throw ScriptError(
                "usage: answer msgbox ANSWER [after N] | answer dialog TEMPLATE [after N]");
        int after = 0;
        if (w.size() == 5 && w[3] == "after") {
            after = static_cast<int>(Number(w[4]));
        } else if (w.size() != 3) {
            throw ScriptError(
                "usage: answer msgbox ANSWER [after N] | answer dialog TEMPLATE [after N]");
        }
        if (w[1] == "msgbox") {
            boxAnswers_.push_back({static_cast<int>(Number(w[2])), after});
        } else if (w[1] == "dialog") {
            DialogAnswer answer{TakeBlock(), after};
            for (const Line& a : answer.actions) CheckAction(a);
            dialogAnswers_[w[2]].push_back(std::move(answer));
        } else {
            throw ScriptError("answer msgbox ... or answer dialog ...");
        }
    }

    static void CheckAction(const Line& a) {
        static const std::map<std::string, std::size_t> arity = {
            {"text", 3}, {"select", 3}, {"click", 2}, {"result", 2}, {"escape", 1}, {"close", 1}};
        auto it = arity.find(a.words[0]);
        if (it == arity.end() || it->second != a.words.size()) {
            throw ScriptError("line " + std::to_string(a.number) +
                              ": dialog actions are text ID \"text\", select ID INDEX, click ID, "
                              "result N, escape, close");
        }
    }

    void DialogAction(HWND dialog, const Line& a) {
        if (headless::DialogEnded(dialog)) return;
        const auto& w = a.words;
        headless::Trace(">   " + w[0] + (w.size() > 1 ? " " + w[1] : "") +
                        (w.size() > 2 ? " " + headless::Quote(w[2].c_str()) : ""));
        if (w[0] == "text") {
            headless::TypeText(dialog, static_cast<int>(Number(w[1])), w[2]);
        } else if (w[0] == "select") {
            headless::SelectListItem(dialog, static_cast<int>(Number(w[1])),
                                     static_cast<int>(Number(w[2])));
        } else if (w[0] == "click") {
            headless::ClickControl(dialog, static_cast<int>(Number(w[1])));
        } else if (w[0] == "result") {
            EndDialog(dialog, static_cast<INT_PTR>(Number(w[1])));
        } else if (w[0] == "escape") {
            headless::PressEscape(dialog);
        } else if (w[0] == "close") {
            headless::CloseBox(dialog);
        }
    }

    void Dump(const std::string& what, const std::vector<std::string>& fields) {
        if (what == "state") {
            for (const std::string& name : fields) {
                if (std::none_of(StateFields().begin(), StateFields().end(),
                                 [&](const Field& f) { return f.name == name; })) {
                    throw ScriptError("no state field '" + name + "'");
                }
            }
            for (const Field& f : StateFields()) {
                if (fields.empty() ||
                    std::find(fields.begin(), fields.end(), f.name) != fields.end()) {
                    headless::Trace("state " + f.name + " = " + f.get());
                }
            }
        } else if (what == "controls") {
            HWND main = Main();
            for (HWND c : headless::ChildrenOf(main)) {
                const int id = headless::IdOf(c);
                if (id <= 0) continue;
                std::string line = "control " + std::to_string(id) + " " + headless::ClassOf(c) +
                                   " " + headless::Quote(headless::TextOf(c).c_str()) +
                                   (headless::EnabledOf(c) ? " enabled" : " disabled");
                if (headless::ClassOf(c) == "PLONDU_LEDWindowClass") {
                    line += " lamp " + std::to_string(headless::CheckOf(c));
                }
                headless::Trace(line);
            }
        } else if (what == "menu") {
            HWND main = Main();
            for (const auto& [name, id] : Names()) {
                if (name.rfind("IDM_", 0) != 0) continue;
                const int check = headless::MenuCheckOf(main, static_cast<UINT>(id));
                if (check >= 0)
                    headless::Trace("menu " + name + (check ? " checked" : " unchecked"));
            }
        } else if (what == "axis") {
            if (fields.size() != 2) throw ScriptError("usage: dump axis CONTROLLER AXIS");
            KtxAxisSnapshot a{};
            const std::int16_t r =
                KetrixAxisSnapshot(static_cast<std::int16_t>(Number(fields[0])),
                                   static_cast<std::int16_t>(Number(fields[1])), &a);
            if (r < 0) throw ScriptError("no such simulated axis (code " + std::to_string(r) + ")");
            headless::Trace("axis " + fields[0] + "." + fields[1] + " position " +
                            trace_text::Real(a.actualPosition) + " command " +
                            trace_text::Real(a.commandPosition) + " velocity " +
                            trace_text::Real(a.commandVelocity) + " programmed " +
                            trace_text::Real(a.programmedVelocity) + " ferror " +
                            trace_text::Real(a.followingError) +
                            (a.enabled ? " enabled" : " disabled") + (a.faulted ? " faulted" : "") +
                            (a.moving ? " moving" : " at-rest") + " mode " +
                            std::to_string(a.mode));
        } else if (what == "settings") {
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
        } else {
            throw ScriptError(
                "usage: dump state [FIELD...] | dump controls | dump menu | dump settings");
        }
    }

    std::string SettingsPath() const { return folder_ + "/brisko.ini"; }

    std::filesystem::path scratch_;
    const Script& script_;
    std::string folder_ = "/opt/doz";
    std::size_t pc_ = 0;
    const Line* current_ = nullptr;
    HWND main_ = nullptr;
    RunResult result_;
    std::deque<MessageBoxAnswer> boxAnswers_;
    std::map<std::string, std::deque<DialogAnswer>> dialogAnswers_;
    std::deque<std::string> notifyNames_;
};

}  // namespace

RunResult Run(const Script& script) {
    Runner runner(script);
    return runner.Go();
}

}  // namespace scenario
