// The headless backend keeps the promises of the platform headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/library_binding.h"
#include "core/resource_ids.h"
#include "lib/ketrix/api/axis_parameters.h"
#include "lib/ketrix/simulator/simulator.h"
#include "lib/plondu/plondu.h"
#include "motion/motion_library.h"
#include "platform/headless/headless.h"
#include "platform/joystick.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace {

std::vector<std::pair<UINT, WPARAM>> gSeen;
HWND gDialog = nullptr;

INT_PTR RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    gDialog = dialog;
    gSeen.emplace_back(message, wParam);
    if (message == WM_INITDIALOG) PostMessageA(dialog, WM_USER, 7, 0);  // not delivered inside
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Runs a driver function inside the main window's modal loop. A dialog or message box nobody
// scripted fails the test, and so does a body that never ran (checked at the end of the test).
class LoopDriver : public headless::Driver {
  public:
    std::function<void(HWND)> body;
    std::vector<int> answers;
    bool ran = false;
    void RunDialog(HWND dialog, const char* templateName) override {
        if (!body) {
            ADD_FAILURE() << "unexpected dialog \"" << templateName << '"';
            return;
        }
        ran = true;
        body(dialog);
    }
    int AnswerMessageBox(HWND, const char* text, const char*, UINT) override {
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected message box \"" << (text != nullptr ? text : "") << '"';
            return IDCANCEL;
        }
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
};

class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::Reset();
        gSeen.clear();
        gDialog = nullptr;
        PlonduLibrary()->Init();
        headless::SetDriver(&driver);
    }
    void TearDown() override {
        if (driver.body && !driver.ran) ADD_FAILURE() << "the dialog's body never ran";
        EXPECT_TRUE(driver.answers.empty()) << "scripted message box answers were never asked for";
        headless::Reset();
    }
    INT_PTR RunMain(DLGPROC proc = RecordingProc) {
        return DialogBoxParamA(nullptr, "MainDialog", nullptr, proc, 42);
    }
    LoopDriver driver;
};

TEST_F(HeadlessTest, DialogFromTemplateGetsInitFirstAndPostedMessagesAfter) {
    driver.body = [](HWND dialog) {
        EXPECT_EQ(gSeen.size(), 2u);  // WM_INITDIALOG, then the posted WM_USER
        EndDialog(dialog, 5);
    };
    EXPECT_EQ(RunMain(), 5);
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].first, WM_INITDIALOG);
    EXPECT_EQ(gSeen[1], (std::pair<UINT, WPARAM>{WM_USER, 7}));
    EXPECT_FALSE(headless::IsAlive(gDialog));
}

TEST_F(HeadlessTest, MissingTemplateOrControlClassFailsAtOnce) {
    EXPECT_EQ(DialogBoxParamA(nullptr, "NoSuchDialog", nullptr, RecordingProc, 0), -1);
    headless::Reset();  // the control classes are gone
    EXPECT_EQ(RunMain(), -1);
    EXPECT_TRUE(gSeen.empty());
}

TEST_F(HeadlessTest, ControlHandlesNeverLookLikeAMenuCommand) {
    driver.body = [](HWND dialog) {
        for (HWND control : headless::ChildrenOf(dialog)) {
            EXPECT_NE(LOWORD(reinterpret_cast<std::uintptr_t>(control)), 0);
        }
        headless::ClickControl(dialog, IDC_RUN);
        headless::ChooseMenuItem(dialog, IDM_ABOUT);
        headless::PressEscape(dialog);
        DestroyWindow(dialog);
    };
    EXPECT_EQ(RunMain(), 0);  // destroyed, not ended
    ASSERT_EQ(gSeen.size(), 5u);
    EXPECT_EQ(gSeen[2].second, static_cast<WPARAM>(IDC_RUN));
    EXPECT_EQ(gSeen[3].second, IDM_ABOUT);
    EXPECT_EQ(gSeen[4].second, static_cast<WPARAM>(IDCANCEL));
}

struct IntCase {
    const char* text;
    BOOL isSigned;
    UINT value;
    BOOL translated;
};

TEST_F(HeadlessTest, IntegerFieldsReadAndWrite) {
    const IntCase cases[] = {
        {"17", FALSE, 17, TRUE},
        {"  17  ", FALSE, 17, TRUE},
        {"-3", FALSE, 0, FALSE},
        {"-3", TRUE, static_cast<UINT>(-3), TRUE},
        {"abc", FALSE, 0, FALSE},
        {"", FALSE, 0, FALSE},
        {"12x", FALSE, 0, FALSE},
        {"4294967295", FALSE, 4294967295u, TRUE},
        {"4294967296", FALSE, 0, FALSE},
        {"2147483648", TRUE, 0, FALSE},
        {"-2147483648", TRUE, 0x80000000u, TRUE},
    };
    driver.body = [&](HWND dialog) {
        for (const IntCase& c : cases) {
            SetDlgItemTextA(dialog, IDC_INDEX, c.text);
            BOOL ok = -1;
            EXPECT_EQ(GetDlgItemInt(dialog, IDC_INDEX, &ok, c.isSigned), c.value) << c.text;
            EXPECT_EQ(ok, c.translated) << c.text;
        }
        SetDlgItemInt(dialog, IDC_TOTAL, static_cast<UINT>(-1), TRUE);
        EXPECT_EQ(headless::TextOf(GetDlgItem(dialog, IDC_TOTAL)), "-1");
        SetDlgItemInt(dialog, IDC_TOTAL, static_cast<UINT>(-1), FALSE);
        EXPECT_EQ(headless::TextOf(GetDlgItem(dialog, IDC_TOTAL)), "4294967295");
        EndDialog(dialog, 0);
    };
    RunMain();
}

TEST_F(HeadlessTest, TimersFallDueInTimeOrderAndStopWhenKilled) {
    driver.body = [](HWND dialog) {
        headless::FailSetTimer(1);
        EXPECT_EQ(SetTimer(dialog, 1, 55, nullptr), 0u);
        EXPECT_EQ(SetTimer(dialog, 1, 55, nullptr), 1u);
        EXPECT_EQ(SetTimer(dialog, 2, 100, nullptr), 2u);
        headless::Advance(200);  // 55, 100, 110, 165, 200
        EXPECT_EQ(GetTickCount(), 200u);
        EXPECT_TRUE(KillTimer(dialog, 1));
        EXPECT_FALSE(KillTimer(dialog, 1));
        headless::Advance(100);  // 300
        EndDialog(dialog, 0);
    };
    RunMain();
    std::vector<WPARAM> ticks;
    for (const auto& [message, id] : gSeen) {
        if (message == WM_TIMER) ticks.push_back(id);
    }
    EXPECT_EQ(ticks, (std::vector<WPARAM>{1, 2, 1, 1, 2, 2}));
}

// The clock as each WM_TIMER handler saw it on entry and on return; the first tick's handler
// may block for a while, as a slow handler on the desktop does.
struct TickLog {
    DWORD sleepInFirstTick = 0;
    bool readAxis = false;
    std::vector<DWORD> entries;
    std::vector<DWORD> returns;
};
TickLog gTicks;

INT_PTR TickingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        gTicks.entries.push_back(GetTickCount());
        if (gTicks.entries.size() == 1 && gTicks.sleepInFirstTick > 0) {
            Sleep(gTicks.sleepInFirstTick);
        }
        if (gTicks.readAxis) {  // as the status tick reads the controller
            double position = 0.0;
            KtxGetPosition(1, 1, &position);
        }
        gTicks.returns.push_back(GetTickCount());
    }
    return RecordingProc(dialog, message, wParam, lParam);
}

struct ClockCase {
    const char* name;
    DWORD sleepInFirstTick;
    std::function<void()> run;  // with a 55 ms timer started at 0
    std::vector<DWORD> ticks;   // the clock at each WM_TIMER
    DWORD end;
};

TEST_F(HeadlessTest, TheClockNeverRunsBackAndALateTimerIsDeliveredOnce) {
    const ClockCase cases[] = {
        {"every period on time while handlers return at once",
         0,
         [] { headless::Advance(200); },
         {55, 110, 165},
         200},
        // The handler blocks past the end: the clock stays there, the tick that fell due
        // meanwhile comes once, and the next one a period after it.
        {"a sleep inside a handler",
         500,
         [] {
             headless::Advance(200);
             EXPECT_EQ(headless::Now(), 555u);
             headless::Advance(100);
         },
         {55, 555, 610},
         655},
        {"a sleep between two advances",
         0,
         [] {
             headless::Advance(60);
             Sleep(500);
             headless::Advance(0);
             headless::Advance(50);
         },
         {55, 560},
         610},
        {"the clock set forward past several periods",
         0,
         [] {
             EXPECT_TRUE(headless::SetNow(500));
             headless::Advance(0);
             headless::Advance(55);
         },
         {500, 555},
         555},
        {"across the 32-bit wrap",
         0,
         [] {
             EXPECT_TRUE(headless::SetNow(4294967200u));
             headless::Advance(100);
         },
         {4294967200u, 4294967255u},
         4},
        {"the clock set back is refused",
         0,
         [] {
             headless::Advance(100);
             std::string said;
             headless::SetTrace([&said](const std::string& line) { said += line; });
             EXPECT_FALSE(headless::SetNow(50));
             headless::SetTrace(nullptr);
             EXPECT_EQ(said, "SetNow(50) refused: the clock never runs back (now 100)");
             EXPECT_EQ(headless::Now(), 100u);
             headless::Advance(20);
         },
         {55, 110},
         120},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        PlonduLibrary()->Init();
        headless::SetDriver(&driver);
        gTicks = TickLog{};
        gTicks.sleepInFirstTick = c.sleepInFirstTick;
        bool ran = false;
        driver.body = [&](HWND dialog) {
            ASSERT_EQ(SetTimer(dialog, 1, 55, nullptr), 1u);
            c.run();
            EXPECT_EQ(GetTickCount(), c.end);
            ran = true;
            EndDialog(dialog, 0);
        };
        EXPECT_EQ(DialogBoxParamA(nullptr, "MainDialog", nullptr, TickingProc, 0), 0);
        EXPECT_TRUE(ran);
        EXPECT_EQ(gTicks.entries, c.ticks);
        std::vector<DWORD> seen;
        for (std::size_t i = 0; i < gTicks.entries.size(); ++i) {
            seen.push_back(gTicks.entries[i]);
            seen.push_back(gTicks.returns[i]);
        }
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "the clock ran back";
    }
}

// The simulated controller runs on the same clock: a handler that blocks moves a jogging axis by
// the time that passed, once.
TEST_F(HeadlessTest, AClockJumpInsideAHandlerGivesNoExtraMotion) {
    KetrixSetConfigurationPath("/dev/null");  // the built-in controllers, whatever the user has
    BindMotionLibrary(KetrixSimulator(PlatformMotionHost()));
    KetrixSetConfigurationPath(nullptr);
    const std::int16_t h = KtxOpen(0, 2, "");
    ASSERT_EQ(h, 1);
    constexpr double kVelocity = 1000.0;  // units a second
    KtxSetOperatingMode(h, 1, 0, MODE_JOG);
    KtxEnableAxis(h, 1, 1);
    KtxSetDirection(h, 1, DIR_FORWARD);
    KtxSetVelocity(h, 1, kVelocity * 60.0);  // the simulator takes units a minute
    KtxGo(h, 1);
    gTicks = TickLog{};
    gTicks.sleepInFirstTick = 500;
    gTicks.readAxis = true;
    double moved = 0.0;
    DWORD elapsed = 0;
    driver.body = [&](HWND dialog) {
        headless::Advance(1000);  // up to speed, the actual position trailing steadily
        double start = 0.0;
        KtxGetPosition(h, 1, &start);
        const DWORD startTime = GetTickCount();
        SetTimer(dialog, 1, 55, nullptr);
        headless::Advance(1000);
        double end = 0.0;
        KtxGetPosition(h, 1, &end);
        moved = end - start;
        elapsed = GetTickCount() - startTime;
        EndDialog(dialog, 0);
    };
    EXPECT_EQ(DialogBoxParamA(nullptr, "MainDialog", nullptr, TickingProc, 0), 0);
    KtxClose(h);
    ASSERT_GE(gTicks.entries.size(), 2u);
    EXPECT_EQ(elapsed, 1000u);
    EXPECT_NEAR(moved, kVelocity * elapsed / 1000.0, 1.0);
}

struct JoystickMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD at;
    bool operator==(const JoystickMessage&) const = default;
};
std::vector<JoystickMessage> gJoystick;

void PrintTo(const JoystickMessage& m, std::ostream* out) {
    *out << "{0x" << std::hex << m.message << ", 0x" << m.wParam << ", 0x" << m.lParam << std::dec
         << " at " << m.at << "}";
}

INT_PTR JoystickProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message >= MM_DOZ1MOVE && message <= MM_DOZ1BUTTONUP) || message == MM_DOZ1LOST) {
        gJoystick.push_back({message, wParam, lParam, headless::Now()});
    }
    return RecordingProc(dialog, message, wParam, lParam);
}

LPARAM Pos(UINT x, UINT y) {
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

// The scripted stick is read at each capture poll, on the driven clock; what changed since the
// last poll is posted, as the desktop's service does.
TEST_F(HeadlessTest, JoystickCapturePollsAtItsPeriodAndPostsWhatChanged) {
    headless::Joystick().unpluggedReads = 1;
    JOYINFO info{};
    EXPECT_EQ(dozGetPos(JOYSTICKID1, &info), JOYERR_UNPLUGGED);
    EXPECT_EQ(dozGetPos(JOYSTICKID1, &info), JOYERR_NOERROR);
    std::vector<std::string> trace;
    headless::SetTrace([&trace](const std::string& line) { trace.push_back(line); });
    gJoystick.clear();
    bool ran = false;
    driver.body = [&](HWND dialog) {
        headless::MoveStick(100, 200);  // not captured yet
        ASSERT_EQ(dozSetCapture(dialog, JOYSTICKID1, 55, TRUE), JOYERR_NOERROR);
        EXPECT_EQ(dozSetCapture(dialog, JOYSTICKID1, 55, TRUE), JOYERR_NOCANDO);
        headless::MoveStick(100, 300);
        headless::Advance(54);
        EXPECT_TRUE(gJoystick.empty()) << "a move before the first poll";
        headless::Advance(1);  // 55: the first poll
        headless::MoveStick(7, 7);
        headless::MoveStick(100, 300);  // back where the last poll saw it
        headless::PressButtons(DOZ_BUTTON1 | DOZ_BUTTON2);
        headless::ReleaseButtons(DOZ_BUTTON2);
        headless::Advance(55);                  // 110
        headless::ReleaseButtons(DOZ_BUTTON2);  // already up
        headless::Advance(55);                  // 165: nothing changed
        headless::SetStickPlugged(false);
        EXPECT_EQ(dozGetPos(JOYSTICKID1, &info), JOYERR_UNPLUGGED);
        headless::Advance(55);  // 220: lost, and button 1 with it
        headless::ReleaseButtons(DOZ_BUTTON1);
        headless::SetStickPlugged(true);
        headless::MoveStick(50000, 300);
        headless::Advance(55);  // 275: back, deflected, but no move until it moves
        headless::MoveStick(50001, 300);
        headless::Advance(55);  // 330
        ran = true;
        EndDialog(dialog, 0);
    };
    RunMain(JoystickProc);
    ASSERT_TRUE(ran);
    EXPECT_EQ(gJoystick, (std::vector<JoystickMessage>{
                             {MM_DOZ1MOVE, 0, Pos(100, 300), 55},
                             {MM_DOZ1BUTTONDOWN, DOZ_BUTTON1CHG | DOZ_BUTTON1, Pos(100, 300), 110},
                             {MM_DOZ1LOST, 0, 0, 220},
                             {MM_DOZ1BUTTONUP, DOZ_BUTTON1CHG, Pos(100, 300), 220},
                             {MM_DOZ1MOVE, 0, Pos(50001, 300), 330}}));
    const auto posted = std::count_if(trace.begin(), trace.end(), [](const std::string& line) {
        return line.starts_with("event MainDialog MM_DOZ1") && line.ends_with(") posted");
    });
    EXPECT_EQ(posted, static_cast<long>(gJoystick.size())) << "joystick events are posted";
}

// A tick that outlasts its period (a slow controller read) leaves the capture's poll, due
// meanwhile, to be delivered before the tick that fell due after it, as the desktop queues one
// pending message per timer: otherwise the stick would never be read again.
std::vector<std::pair<char, DWORD>> gDelivered;  // 'T' a tick, 'J' a joystick move, and when

INT_PTR SlowTickProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        gDelivered.emplace_back('T', headless::Now());
        headless::MoveStick(static_cast<UINT>(gDelivered.size()), 0);  // each poll sees a move
        Sleep(300);
    } else if (message == MM_DOZ1MOVE) {
        gDelivered.emplace_back('J', headless::Now());
    }
    return RecordingProc(dialog, message, wParam, lParam);
}

TEST_F(HeadlessTest, ASlowTickStarvesNoJoystickPoll) {
    gDelivered.clear();
    driver.body = [](HWND dialog) {
        ASSERT_EQ(SetTimer(dialog, 1, 55, nullptr), 1u);
        ASSERT_EQ(dozSetCapture(dialog, JOYSTICKID1, 55, TRUE), JOYERR_NOERROR);
        headless::Advance(1000);
        EndDialog(dialog, 0);
    };
    RunMain(SlowTickProc);
    // Both fall due at 55: the tick first, started first. The poll, pending since 55, comes
    // before the tick that fell due at 110. The tick run at 355 and the poll fall due together
    // at 410: the tick first again, then the poll, not a third tick.
    EXPECT_EQ(gDelivered,
              (std::vector<std::pair<char, DWORD>>{
                  {'T', 55}, {'J', 355}, {'T', 355}, {'T', 655}, {'J', 955}, {'T', 955}}));
}

// The capture period is kept within what the capabilities report, 10 to 1000 ms.
TEST_F(HeadlessTest, JoystickCapturePeriodIsKeptInRange) {
    for (const auto& [asked, polled] : {std::pair<UINT, DWORD>{1, 10}, {5000, 1000}}) {
        headless::Reset();
        PlonduLibrary()->Init();
        headless::SetDriver(&driver);
        gJoystick.clear();
        driver.body = [asked](HWND dialog) {
            ASSERT_EQ(dozSetCapture(dialog, JOYSTICKID1, asked, TRUE), JOYERR_NOERROR);
            headless::MoveStick(1, 1);
            headless::Advance(2000);
            EndDialog(dialog, 0);
        };
        EXPECT_EQ(DialogBoxParamA(nullptr, "MainDialog", nullptr, JoystickProc, 0), 0);
        ASSERT_EQ(gJoystick.size(), 1u) << asked;
        EXPECT_EQ(gJoystick[0].at, polled) << asked;
    }
}

TEST_F(HeadlessTest, MenuCheckMarksAndMessageBoxAnswers) {
    driver.answers = {IDRETRY};
    driver.body = [](HWND dialog) {
        HMENU menu = GetMenu(dialog);
        EXPECT_EQ(GetMenuState(menu, IDM_AUTO_INIT, MF_BYCOMMAND) & MF_CHECKED, 0u);
        EXPECT_EQ(CheckMenuItem(menu, IDM_AUTO_INIT, MF_CHECKED), MF_UNCHECKED);
        EXPECT_EQ(GetMenuState(menu, IDM_AUTO_INIT, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
        EXPECT_EQ(GetMenuState(menu, 4242, MF_BYCOMMAND), 0xFFFFFFFFu);
        EXPECT_EQ(MessageBoxA(dialog, "text", "Doz", MB_RETRYCANCEL | MB_ICONWARNING), IDRETRY);
        EndDialog(dialog, 0);
    };
    RunMain();
    headless::SetDriver(nullptr);
    EXPECT_EQ(MessageBoxA(nullptr, "nobody answers", "Doz", MB_OK), IDCANCEL);
}

TEST_F(HeadlessTest, LampAndReadoutControlsKeepTheirState) {
    driver.body = [](HWND dialog) {
        HWND lamp = GetDlgItem(dialog, IDC_X_LED);
        HWND readout = GetDlgItem(dialog, IDC_X_READOUT);
        EXPECT_EQ(headless::ClassOf(lamp), PLONDU_LED_CLASS);
        SendMessageA(lamp, BM_SETCHECK, LED_ALERT, 0);
        EXPECT_EQ(headless::CheckOf(lamp), LED_ALERT);
        EXPECT_TRUE(headless::PaintRequested(lamp));
        headless::PaintPending();
        EXPECT_FALSE(headless::PaintRequested(lamp));
        SendMessageA(lamp, BM_SETCHECK, LED_ALERT, 0);  // unchanged: no repaint
        EXPECT_FALSE(headless::PaintRequested(lamp));
        SendMessageA(readout, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("-1234"));
        EXPECT_EQ(headless::TextOf(readout), "-1234");
        EndDialog(dialog, 0);
    };
    RunMain();
}

}  // namespace
