// The joystick service on SDL2, driven through SDL virtual joysticks.
#include <SDL.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "lib/plondu/plondu.h"
#include "platform/joystick.h"
#include "platform/qt/virtual_pad.h"
#include "platform/timer.h"
#include "tests/qt/qt_test_support.h"

using namespace qttest;

namespace {

// Capture period in milliseconds, also used for the tick timer, so that one WM_TIMER stands for
// one capture period.
constexpr UINT kPeriod = 20;
constexpr UINT_PTR kTickTimer = 9;  // counts capture periods without sleeping

// Packs a reading the way capture messages carry it in lParam, with x in the low 16 bits and y in
// the high 16: Position(49152, 16384) is 49152 + 16384 * 65536.
LPARAM Position(UINT x, UINT y) {
    return static_cast<LPARAM>(x | (y << 16));
}

// Each test starts from an empty recorder and an initialised library. It is skipped, with the
// reason, when SDL virtual joysticks cannot be made.
class JoystickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Rec() = Recorder{};
        PlonduLibrary()->Init();  // the readout and lamp classes of the main window's template
        if (const std::string why = qttest::VirtualJoystickUnavailable(); !why.empty())
            GTEST_SKIP() << why;
    }

    // Waits until `periods` more capture periods have passed.
    static bool WaitPeriods(int periods) {
        // The target is taken from the count now, so ticks logged before the call do not count
        // towards it. The wait uses QTest's default timeout and gives false if that runs out.
        const int target = Rec().Count(WM_TIMER) + periods;
        return QTest::qWaitFor([target] { return Rec().Count(WM_TIMER) >= target; });
    }

    // True once at least `count` of `message` have been logged in all, not `count` more from now.
    static bool WaitFor(UINT message, int count) {
        return QTest::qWaitFor([message, count] { return Rec().Count(message) >= count; });
    }

    // The tick timer runs at the capture period on the same dialog, so its WM_TIMER count measures
    // how many polls have had the chance to run.
    static void StartCapture(HWND dialog) {
        ASSERT_EQ(dozSetCapture(dialog, JOYSTICKID1, kPeriod, TRUE), JOYERR_NOERROR);
        SetTimer(dialog, kTickTimer, kPeriod, nullptr);
    }
};

TEST_F(JoystickTest, WithoutADeviceJoystickOneIsUnplugged) {
    // Sixteen joystick ids are reported even with no device attached. Id 16 is past the last one,
    // so it is a parameter error rather than unplugged.
    EXPECT_EQ(dozGetNumDevs(), 16u);
    JOYINFO info{};
    EXPECT_EQ(dozGetPos(JOYSTICKID1, &info), JOYERR_UNPLUGGED);
    EXPECT_EQ(dozGetPos(16, &info), JOYERR_PARMS);
    JOYCAPSA caps{};
    // With nothing attached there are no capabilities to give, so the caps query fails as a
    // parameter error.
    EXPECT_EQ(dozGetDevCapsA(JOYSTICKID1, &caps, sizeof caps), JOYERR_PARMS);
    EXPECT_EQ(RunDialog("MainDialog",
                        [](HWND dialog) {
                            // Capture needs a device, so it is refused as unplugged.
                            EXPECT_EQ(dozSetCapture(dialog, JOYSTICKID1, kPeriod, TRUE),
                                      JOYERR_UNPLUGGED);
                        }),
              kScriptDone);
}

TEST_F(JoystickTest, ReadingsSpanTheCapabilitiesRange) {
    VirtualJoystick stick;
    ASSERT_TRUE(stick.Attached());
    JOYCAPSA caps{};
    // A buffer one byte short of JOYCAPSA is rejected as a parameter error.
    EXPECT_EQ(dozGetDevCapsA(JOYSTICKID1, &caps, sizeof caps - 1), JOYERR_PARMS);
    ASSERT_EQ(dozGetDevCapsA(JOYSTICKID1, &caps, sizeof caps), JOYERR_NOERROR);
    EXPECT_EQ(caps.wXmin, 0u);
    EXPECT_EQ(caps.wXmax, 65535u);
    EXPECT_EQ(caps.wYmin, 0u);
    EXPECT_EQ(caps.wYmax, 65535u);
    EXPECT_EQ(caps.wNumButtons, 2u);
    EXPECT_EQ(caps.wNumAxes, 2u);
    EXPECT_STREQ(caps.szPname, "Doz on-screen joystick");

    struct Case {
        int sdlX, sdlY;
        bool button1, button2;
        JOYINFO expected;
    };
    // Each SDL axis value, -32768 to 32767, is shifted by 32768 into 0 to 65535: 100 reads 32868,
    // -100 reads 32668, and centre is 32768.
    const Case cases[] = {
        {0, 0, false, false, {32768, 32768, 0, 0}},
        {-32768, 32767, true, false, {0, 65535, 0, DOZ_BUTTON1}},
        {32767, -32768, false, true, {65535, 0, 0, DOZ_BUTTON2}},
        {100, -100, true, true, {32868, 32668, 0, DOZ_BUTTON1 | DOZ_BUTTON2}},
    };
    for (const Case& c : cases) {
        // Values are read back at once, without waiting for a capture period, and dozGetPos
        // already sees the state just set.
        stick.SetAxis(0, c.sdlX);
        stick.SetAxis(1, c.sdlY);
        stick.SetButton(0, c.button1);
        stick.SetButton(1, c.button2);
        JOYINFO info{};
        ASSERT_EQ(dozGetPos(JOYSTICKID1, &info), JOYERR_NOERROR);
        EXPECT_EQ(info.wXpos, c.expected.wXpos) << c.sdlX;
        EXPECT_EQ(info.wYpos, c.expected.wYpos) << c.sdlY;
        EXPECT_EQ(info.wButtons, c.expected.wButtons) << c.sdlX;
    }
}

TEST_F(JoystickTest, CaptureReportsMovesOnChangeAndButtonsWithTheirChangeBits) {
    VirtualJoystick stick;
    const INT_PTR result = RunDialog("MainDialog", [&stick](HWND dialog) {
        StartCapture(dialog);
        // Joystick 1 is already captured by this window, so a second capture is refused.
        EXPECT_EQ(dozSetCapture(dialog, JOYSTICKID1, kPeriod, TRUE), JOYERR_NOCANDO);
        ASSERT_TRUE(WaitPeriods(3));
        EXPECT_EQ(Rec().Count(MM_DOZ1MOVE), 0);  // a still stick reports nothing

        // Once shifted by 32768, 16384 reads 49152 and -16384 reads 16384.
        stick.SetAxis(0, 16384);
        stick.SetAxis(1, -16384);
        ASSERT_TRUE(WaitFor(MM_DOZ1MOVE, 1));
        // Waiting four more periods shows that an unchanged position is not reported again.
        ASSERT_TRUE(WaitPeriods(4));
        const auto moves = Rec().Of(MM_DOZ1MOVE);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].lParam, Position(49152, 16384));
        EXPECT_EQ(moves[0].wParam, 0u);

        stick.SetButton(0, true);
        ASSERT_TRUE(WaitFor(MM_DOZ1BUTTONDOWN, 1));
        stick.SetButton(1, true);
        ASSERT_TRUE(WaitFor(MM_DOZ1BUTTONDOWN, 2));
        stick.SetButton(0, false);
        ASSERT_TRUE(WaitFor(MM_DOZ1BUTTONUP, 1));
        const auto downs = Rec().Of(MM_DOZ1BUTTONDOWN);
        // A button message's wParam holds the change bit of the button that changed plus every
        // button held afterwards. Releasing button 1 while 2 is held gives BUTTON1CHG | BUTTON2.
        EXPECT_EQ(downs[0].wParam, DOZ_BUTTON1CHG | DOZ_BUTTON1);
        EXPECT_EQ(downs[1].wParam, DOZ_BUTTON2CHG | DOZ_BUTTON1 | DOZ_BUTTON2);
        EXPECT_EQ(Rec().Of(MM_DOZ1BUTTONUP)[0].wParam, DOZ_BUTTON1CHG | DOZ_BUTTON2);
        // Button events carry the position, as moves do.
        for (const Message& m : Rec().log) {
            if (m.message == MM_DOZ1BUTTONDOWN || m.message == MM_DOZ1BUTTONUP) {
                EXPECT_EQ(m.lParam, Position(49152, 16384));
            }
        }
        EXPECT_EQ(Rec().Count(MM_DOZ1MOVE), 1);  // buttons alone are no move
    });
    EXPECT_EQ(result, kScriptDone);
    // The capture ended with its window: another window may capture now.
    EXPECT_EQ(RunDialog("MainDialog",
                        [](HWND dialog) {
                            EXPECT_EQ(dozSetCapture(dialog, JOYSTICKID1, kPeriod, TRUE),
                                      JOYERR_NOERROR);
                        }),
              kScriptDone);
}

// Joystick 1 is followed by identity: another device leaving does not disturb it. Losing it is
// reported at the next poll, with the buttons it held released; no made-up position is reported.
TEST_F(JoystickTest, LosingJoystickOneIsReportedAtOnce) {
    // Two devices, so that removing the second one renumbers SDL's list while joystick 1 stays
    // attached.
    auto first = std::make_unique<VirtualJoystick>();
    auto second = std::make_unique<VirtualJoystick>();
    bool ran = false;
    const INT_PTR result = RunDialog("MainDialog", [&](HWND dialog) {
        StartCapture(dialog);
        first->SetAxis(0, 30000);
        first->SetButton(1, true);
        ASSERT_TRUE(WaitFor(MM_DOZ1MOVE, 1));
        ASSERT_TRUE(WaitFor(MM_DOZ1BUTTONDOWN, 1));

        second.reset();  // renumbers SDL's devices, but joystick 1 is still the first one
        ASSERT_TRUE(WaitPeriods(4));
        EXPECT_EQ(Rec().Count(MM_DOZ1MOVE), 1);
        EXPECT_EQ(Rec().Count(MM_DOZ1LOST), 0);
        JOYINFO info{};
        ASSERT_EQ(dozGetPos(JOYSTICKID1, &info), JOYERR_NOERROR);
        // 30000 shifted by 32768, so the first device is still the one read.
        EXPECT_EQ(info.wXpos, 62768u);

        const int ticksBefore = Rec().Count(WM_TIMER);
        first->Detach();
        ASSERT_TRUE(WaitFor(MM_DOZ1LOST, 1));
        EXPECT_LE(Rec().Count(WM_TIMER) - ticksBefore, 2);  // within about one period
        const auto lost = Rec().Of(MM_DOZ1LOST);
        // The loss message carries no position and no buttons; both are zero.
        EXPECT_EQ(lost[0].wParam, 0u);
        EXPECT_EQ(lost[0].lParam, 0);
        ASSERT_TRUE(WaitFor(MM_DOZ1BUTTONUP, 1));
        // Button 2 was held at the loss, so it is released with only its change bit set, at the
        // last reading: X 62768, Y centred.
        EXPECT_EQ(Rec().Of(MM_DOZ1BUTTONUP)[0].wParam, DOZ_BUTTON2CHG);
        EXPECT_EQ(Rec().Of(MM_DOZ1BUTTONUP)[0].lParam, Position(62768, 32768));
        EXPECT_EQ(dozGetPos(JOYSTICKID1, &info), JOYERR_UNPLUGGED);
        ASSERT_TRUE(WaitPeriods(3));
        EXPECT_EQ(Rec().Count(MM_DOZ1MOVE), 1);
        EXPECT_EQ(Rec().Count(MM_DOZ1LOST), 1);

        // Back in: nothing until the stick moves.
        first = std::make_unique<VirtualJoystick>();
        // The service must see the new device before the quiet periods are counted. Otherwise the
        // check below could pass before the device is attached.
        ASSERT_TRUE(QTest::qWaitFor([] {
            JOYINFO again{};
            return dozGetPos(JOYSTICKID1, &again) == JOYERR_NOERROR;
        }));
        // The fresh centred device produces no move, even though its X differs from the last
        // reported 62768.
        ASSERT_TRUE(WaitPeriods(3));
        EXPECT_EQ(Rec().Count(MM_DOZ1MOVE), 1);
        first->SetAxis(1, -100);
        ASSERT_TRUE(WaitFor(MM_DOZ1MOVE, 2));
        // Only Y moved, by -100, so the second move is (32768, 32668).
        EXPECT_EQ(Rec().Of(MM_DOZ1MOVE)[1].lParam, Position(32768, 32668));
        ran = true;
    });
    EXPECT_EQ(result, kScriptDone);
    EXPECT_TRUE(ran);
}

// Joystick 1's reading, once the service has seen the devices' latest state.
JOYINFO Joystick1() {
    // When joystick 1 cannot be read this fails the test but still returns the zeroed reading.
    JOYINFO info{};
    EXPECT_EQ(dozGetPos(JOYSTICKID1, &info), JOYERR_NOERROR);
    return info;
}

TEST_F(JoystickTest, PadSaysWhatItDoesAndDoesWhatItSays) {
    VirtualJoystickPad pad;
    pad.show();
    ASSERT_TRUE(pad.DeviceAttached());
    EXPECT_FALSE(pad.windowTitle().isEmpty());
    auto* title = pad.findChild<QLabel*>(QStringLiteral("title"));
    auto* hint = pad.findChild<QLabel*>(QStringLiteral("hint"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("On-screen joystick"));
    EXPECT_EQ(hint->text(), QString::fromLatin1(VirtualJoystickPad::kHint));
    EXPECT_TRUE(hint->isVisible());

    // Each thing the hint promises: dragging the knob, the arrow keys, Space, the two buttons and
    // Shift for button 2.
    QWidget* field = nullptr;
    for (QWidget* child : pad.findChildren<QWidget*>()) {
        // The knob's field is found by its 140 by 140 size. If several children had that size, the
        // last one listed would be taken.
        if (child->size() == QSize(140, 140)) field = child;
    }
    ASSERT_NE(field, nullptr);
    const QPoint fieldCentre = field->geometry().center();
    QTest::mousePress(&pad, Qt::LeftButton, {}, fieldCentre);
    // Dragging 40 pixels down from the field's centre pushes Y more than 10000 above centre.
    QTest::mouseMove(&pad, fieldCentre + QPoint(0, 40));
    EXPECT_GT(Joystick1().wYpos, 32768u + 10000);
    QTest::mouseRelease(&pad, Qt::LeftButton, {}, fieldCentre + QPoint(0, 40));
    EXPECT_GT(Joystick1().wYpos, 32768u + 10000) << "the knob did not stay where it was let go";
    QTest::mouseDClick(&pad, Qt::LeftButton, {}, fieldCentre + QPoint(0, 40));
    EXPECT_EQ(Joystick1().wYpos, 32768u) << "a double-click did not centre it";
    QTest::keyClick(&pad, Qt::Key_Right);
    EXPECT_GT(Joystick1().wXpos, 32768u);
    // Space centres the stick, as the double-click and the Centre button do.
    QTest::keyClick(&pad, Qt::Key_Space);
    EXPECT_EQ(Joystick1().wXpos, 32768u);
    QTest::keyClick(&pad, Qt::Key_Left);
    EXPECT_LT(Joystick1().wXpos, 32768u);
    QTest::mouseClick(pad.findChild<QPushButton*>(QStringLiteral("centre")), Qt::LeftButton);
    EXPECT_EQ(Joystick1().wXpos, 32768u) << "Centre did not centre it";

    // Enter in the pad answers an open prompt with its default button. The program's prompts are
    // modal to the main window only, so the pad still takes the mouse and the keys.
    QWidget main;
    main.show();
    QMessageBox prompt(QMessageBox::Information, QStringLiteral("Calibrate Joystick"),
                       QStringLiteral("Move the stick"), QMessageBox::Ok | QMessageBox::Cancel,
                       &main);
    prompt.setDefaultButton(QMessageBox::Ok);
    // Window-modal, the prompt blocks only `main`, so the pad still takes keys while it is open.
    prompt.setWindowModality(Qt::WindowModal);
    prompt.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &prompt; }));
    // Return pressed in the pad reaches the prompt and picks its default, Ok.
    QTest::keyClick(&pad, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !prompt.isVisible(); }));
    EXPECT_EQ(prompt.result(), QMessageBox::Ok);

    QTest::mousePress(pad.findChild<QPushButton*>(QStringLiteral("button1")), Qt::LeftButton);
    EXPECT_EQ(Joystick1().wButtons, UINT{DOZ_BUTTON1});
    QTest::mouseRelease(pad.findChild<QPushButton*>(QStringLiteral("button1")), Qt::LeftButton);
    QTest::mousePress(pad.findChild<QPushButton*>(QStringLiteral("button2")), Qt::LeftButton);
    EXPECT_EQ(Joystick1().wButtons, UINT{DOZ_BUTTON2});
    QTest::mouseRelease(pad.findChild<QPushButton*>(QStringLiteral("button2")), Qt::LeftButton);
    EXPECT_EQ(Joystick1().wButtons, 0u);
    // Holding Shift acts as button 2, and letting go releases it.
    QTest::keyPress(&pad, Qt::Key_Shift);
    EXPECT_EQ(Joystick1().wButtons, UINT{DOZ_BUTTON2});
    QTest::keyRelease(&pad, Qt::Key_Shift);
    EXPECT_EQ(Joystick1().wButtons, 0u);
}

TEST_F(JoystickTest, PadGivesWayToAPhysicalJoystickAndComesBackWhenItIsGone) {
    VirtualJoystickPad pad;
    pad.show();
    // The pad checks for other joysticks when this is called. With only its own device attached,
    // it stays in use and shown.
    pad.FollowPhysicalJoysticks();
    EXPECT_FALSE(pad.GivenWay());
    EXPECT_TRUE(pad.isVisible());

    auto physical = std::make_unique<VirtualJoystick>();  // stands in for one plugged in
    ASSERT_TRUE(physical->Attached());
    pad.FollowPhysicalJoysticks();
    // Once another joystick is attached, the pad hides and removes its own device, leaving exactly
    // one SDL joystick.
    EXPECT_TRUE(pad.GivenWay());
    EXPECT_FALSE(pad.isVisible());
    EXPECT_FALSE(pad.DeviceAttached());
    EXPECT_EQ(SDL_NumJoysticks(), 1);
    physical->SetAxis(0, 30000);
    EXPECT_EQ(Joystick1().wXpos, 62768u);  // joystick 1 is the physical one now
    pad.FollowPhysicalJoysticks();         // nothing changed: it stays out of the way
    EXPECT_FALSE(pad.isVisible());

    physical.reset();
    // With the other device gone, the pad shows again and attaches its own device as joystick 1.
    pad.FollowPhysicalJoysticks();
    EXPECT_FALSE(pad.GivenWay());
    EXPECT_TRUE(pad.isVisible());
    ASSERT_TRUE(pad.DeviceAttached());
    QTest::keyClick(&pad, Qt::Key_Left);
    EXPECT_LT(Joystick1().wXpos, 32768u);  // and joystick 1 is the pad's again
}

}  // namespace
