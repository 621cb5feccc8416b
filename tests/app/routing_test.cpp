#include "app/main_dialog.h"
#include "app/winmain.h"

#include "core/resource_ids.h"
#include "lib/ketrix/api/ketrix.h"
#include "platform/joystick.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "tests/support/program_fixture.h"

namespace {

// The main window procedure, driven directly: what each message leads to and what it answers.
class RoutingTest : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        JogReady();
        fake().ClearCalls();
    }
    // A handle whose low 16 bits are not 0, as a control's always is.
    static LPARAM Control() { return 0x00120008; }
    INT_PTR Send(UINT message, WPARAM wParam, LPARAM lParam) {
        return MainDlgProc(nullptr, message, wParam, lParam);
    }
};

TEST_F(RoutingTest, AxisButtonsAreMatchedOnTheWholeCommandWord) {
    EXPECT_EQ(Send(WM_COMMAND, IDC_X_ON, Control()), TRUE);
    EXPECT_EQ(Send(WM_COMMAND, IDC_Y_OFF, Control()), TRUE);
    ASSERT_EQ(CallNames(),
              (std::vector<std::string>{"KtxEnableAxis", "KtxHaltAxis", "KtxEnableAxis"}));
    EXPECT_EQ(fake().Calls()[0].args, (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(fake().Calls()[1].args, (std::vector<double>{1, 2}));

    fake().ClearCalls();
    // A notification code other than 0, or a command with no control behind it, does nothing but
    // is still answered as handled.
    EXPECT_EQ(Send(WM_COMMAND, MAKELONG(IDC_X_ON, 1), Control()), TRUE);
    EXPECT_EQ(Send(WM_COMMAND, MAKELONG(IDC_INDEX, EN_CHANGE), Control()), TRUE);
    EXPECT_EQ(Send(WM_COMMAND, IDC_INDEX, Control()), TRUE);
    EXPECT_EQ(Send(WM_COMMAND, IDC_TOTAL, Control()), TRUE);
    EXPECT_EQ(Send(WM_COMMAND, IDC_X_ON, 0), TRUE);  // no control: the menu branch, no such item
    // Only the low 16 bits of the long parameter tell a control from the menu.
    EXPECT_EQ(Send(WM_COMMAND, IDC_X_ON, 0x7FFF0000), TRUE);
    EXPECT_TRUE(fake().Calls().empty());
}

TEST_F(RoutingTest, EscapeAndEnterDoNothing) {
    EXPECT_EQ(Send(WM_COMMAND, IDCANCEL, 0), TRUE);
    EXPECT_EQ(Send(WM_COMMAND, IDOK, 0), TRUE);
    EXPECT_TRUE(fake().Calls().empty());
}

TEST_F(RoutingTest, MoveJogsXWithTheLowHalfThenYWithTheHighHalf) {
    gState.xScale = 2.0;
    gState.yScale = 3.0;
    EXPECT_EQ(
        Send(MM_DOZ1MOVE, 0, static_cast<LPARAM>(MAKELONG(32767 + 2048 + 10, 32767 - 2048 - 5))),
        TRUE);
    const auto& calls = fake().Calls();
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[2].operation, "KtxSetVelocity");
    EXPECT_EQ(calls[2].args, (std::vector<double>{1, 1, 20.0}));
    // Y is flipped: below centre drives it forward.
    EXPECT_EQ(calls[5].args, (std::vector<double>{1, 2, DIR_FORWARD}));
    EXPECT_EQ(calls[6].args, (std::vector<double>{1, 2, 15.0}));
}

TEST_F(RoutingTest, ButtonTwoSelectsTheSlowSpeedsWhileHeld) {
    Send(MM_DOZ1BUTTONDOWN, DOZ_BUTTON2CHG | DOZ_BUTTON2, 0);
    EXPECT_DOUBLE_EQ(gState.xScale, 25000.0 / 30719.0);
    Send(MM_DOZ1BUTTONUP, DOZ_BUTTON1CHG, 0);  // button 1 up: nothing
    EXPECT_DOUBLE_EQ(gState.xScale, 25000.0 / 30719.0);
    Send(MM_DOZ1BUTTONUP, DOZ_BUTTON2CHG, 0);
    EXPECT_DOUBLE_EQ(gState.xScale, 500000.0 / 30719.0);
    gState.xScale = 7.0;
    Send(MM_DOZ1BUTTONDOWN, 0, 0);                          // no change bit
    Send(MM_DOZ1BUTTONDOWN, DOZ_BUTTON1 | DOZ_BUTTON2, 0);  // state bits alone are not changes
    EXPECT_EQ(gState.xScale, 7.0);
    EXPECT_EQ(Send(MM_DOZ1BUTTONDOWN, DOZ_BUTTON1CHG | DOZ_BUTTON2CHG, 0), TRUE);
    EXPECT_DOUBLE_EQ(gState.xScale, 25000.0 / 30719.0);
}

// Losing the joystick brings each axis that was on at the last tick to rest, as a centred stick
// would with the default calibration, whatever the calibration is; not while playback runs.
TEST_F(RoutingTest, LosingTheJoystickBringsEveryJoggingAxisToRest) {
    struct Case {
        bool xOn, yOn, running;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {true,
         true,
         false,
         {"KtxDecodeStatus", "KtxSetDirection", "KtxSetVelocity", "KtxGo", "KtxDecodeStatus",
          "KtxSetDirection", "KtxSetVelocity", "KtxGo"}},
        {false,
         true,
         false,
         {"KtxDecodeStatus", "KtxDecodeStatus", "KtxSetDirection", "KtxSetVelocity", "KtxGo"}},
        {false, false, false, {"KtxDecodeStatus", "KtxDecodeStatus"}},
        {true, true, true, {"KtxDecodeStatus", "KtxDecodeStatus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "x on " << c.xOn << ", y on " << c.yOn << ", running " << c.running);
        // A calibration under which no reading, centred or not, means rest for X.
        gState.xAxis.zero = 70000;
        gState.xAxis.deadBand = 0;
        gState.yAxis.zero = 33000;
        gState.yAxis.deadBand = 0;
        fake().SetCondition(1, COND_ENABLED, c.xOn);
        fake().SetCondition(2, COND_ENABLED, c.yOn);
        gState.xStatus = fake().StatusWord(1);
        gState.yStatus = fake().StatusWord(2);
        gState.running = c.running ? 1 : 0;
        fake().ClearCalls();
        EXPECT_EQ(Send(MM_DOZ1LOST, 0, 0), TRUE);
        ASSERT_EQ(CallNames(), c.calls);
        for (const auto& call : fake().Calls()) {
            if (call.operation == "KtxSetDirection") {
                EXPECT_EQ(call.args[2], DIR_FORWARD);
            } else if (call.operation == "KtxSetVelocity") {
                EXPECT_EQ(call.args[2], 0.0);
            }
        }
    }
}

TEST_F(RoutingTest, Answers) {
    EXPECT_EQ(Send(WM_TIMER, 99, 0), TRUE);  // any timer is the status tick
    driver().ExpectBox("'KtxGo()'", IDNO);   // the error report asks
    EXPECT_EQ(Send(KTX_ERROR_MESSAGE, static_cast<WPARAM>(-5), reinterpret_cast<LPARAM>("KtxGo")),
              FALSE);
    EXPECT_EQ(Send(WM_USER, 0, 0), FALSE);
    EXPECT_EQ(Send(WM_PAINT, 0, 0), FALSE);
}

// The program entry: the dialog library first, then the main window from its template.
TEST_F(ProgramFixture, WinMainRunsTheMainWindowAndReturnsZero) {
    std::vector<std::string> trace;
    headless::SetTrace([&](const std::string& line) { trace.push_back(line); });
    driver().ExpectDialog("MainDialog", [](HWND window) { EndDialog(window, 0); });
    char commandLine[] = "ignored";
    EXPECT_EQ(WinMain(nullptr, nullptr, commandLine, 0), 0);
    ASSERT_GE(trace.size(), 3u);
    EXPECT_NE(trace[0].find("RegisterClassA(\"PLONDU_ReadoutWindowClass\")"), std::string::npos);
    EXPECT_NE(trace[2].find("DialogBoxParamA(\"MainDialog\", NULL, 0) opens MainDialog"),
              std::string::npos);
}

}  // namespace
