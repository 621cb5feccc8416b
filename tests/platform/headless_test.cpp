// The headless backend keeps the promises of the platform headers.
#include <gtest/gtest.h>

#include "lib/plondu/plondu.h"
#include "platform/headless/headless.h"
#include "platform/joystick.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "res/resource_ids.h"

namespace {

std::vector<std::pair<UINT, WPARAM>> gSeen;
HWND gDialog = nullptr;

INT_PTR RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    gDialog = dialog;
    gSeen.emplace_back(message, wParam);
    if (message == WM_INITDIALOG) PostMessageA(dialog, WM_USER, 7, 0);  // not delivered inside
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Runs a driver function inside the main window's modal loop.
class LoopDriver : public headless::Driver {
  public:
    std::function<void(HWND)> body;
    std::vector<int> answers;
    void RunDialog(HWND dialog, const char*) override {
        if (body) body(dialog);
    }
    int AnswerMessageBox(HWND, const char*, const char*, UINT) override {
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
    void TearDown() override { headless::Reset(); }
    INT_PTR RunMain() { return DialogBoxParamA(nullptr, "MainDialog", nullptr, RecordingProc, 42); }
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

TEST_F(HeadlessTest, JoystickReportsMovesOnlyOnChangeAndButtonsWithChangeBits) {
    headless::Joystick().unpluggedReads = 1;
    JOYINFO info{};
    EXPECT_EQ(dozGetPos(JOYSTICKID1, &info), JOYERR_UNPLUGGED);
    EXPECT_EQ(dozGetPos(JOYSTICKID1, &info), JOYERR_NOERROR);
    driver.body = [](HWND dialog) {
        headless::MoveStick(100, 200);  // not captured yet
        EXPECT_EQ(dozSetCapture(dialog, JOYSTICKID1, 55, TRUE), JOYERR_NOERROR);
        headless::MoveStick(100, 200);  // no change
        headless::MoveStick(100, 300);
        headless::PressButtons(DOZ_BUTTON1 | DOZ_BUTTON2);
        headless::ReleaseButtons(DOZ_BUTTON2);
        headless::ReleaseButtons(DOZ_BUTTON2);  // already up
        EndDialog(dialog, 0);
    };
    RunMain();
    std::vector<std::pair<UINT, WPARAM>> joystick;
    for (const auto& seen : gSeen) {
        if (seen.first >= MM_DOZ1MOVE && seen.first <= MM_DOZ1BUTTONUP) joystick.push_back(seen);
    }
    EXPECT_EQ(joystick,
              (std::vector<std::pair<UINT, WPARAM>>{
                  {MM_DOZ1MOVE, 0},
                  {MM_DOZ1BUTTONDOWN, DOZ_BUTTON1CHG | DOZ_BUTTON2CHG | DOZ_BUTTON1 | DOZ_BUTTON2},
                  {MM_DOZ1BUTTONUP, DOZ_BUTTON2CHG | DOZ_BUTTON1}}));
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
