// The whole chain on the real backend: an SDL virtual joystick moved off centre makes the enabled
// axis of the simulated controller move in the commanded direction, and back at centre it comes
// to rest, while the axis that is off stays still. The joystick service's capture posts the
// moves; the program's window procedure turns them into jog commands.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "app/library_binding.h"
#include "app/main_dialog.h"
#include "core/program_state.h"
#include "lib/ketrix/simulator/simulator.h"
#include "lib/plondu/plondu.h"
#include "motion/jogging.h"
#include "motion/motion_library.h"
#include "platform/joystick.h"
#include "platform/qt/virtual_pad.h"
#include "platform/timer.h"
#include "tests/qt/qt_test_support.h"

using namespace qttest;

namespace {

// Start-up is not run: only the joystick's messages reach the program's procedure. Timer ticks
// are only counted, to measure capture periods without sleeping.
INT_PTR JogHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            Rec().dialog = window;
            return TRUE;
        case WM_TIMER:
            Rec().log.push_back({window, message, wParam, lParam});
            return TRUE;
        case MM_DOZ1MOVE:
        case MM_DOZ1BUTTONDOWN:
        case MM_DOZ1BUTTONUP:
        case MM_DOZ1LOST:
            Rec().log.push_back({window, message, wParam, lParam});
            return MainDlgProc(window, message, wParam, lParam);
        default:
            return FALSE;
    }
}

double Position(std::int16_t axis) {
    double value = 0.0;
    KtxGetPosition(gState.hController, axis, &value);
    return value;
}

// True once the axis's position has held still for a while, polled from the event loop.
bool ComesToRest(std::int16_t axis) {
    double last = Position(axis);
    DWORD since = GetTickCount();
    return QTest::qWaitFor(
        [&] {
            const double now = Position(axis);
            if (now != last) {
                last = now;
                since = GetTickCount();
            }
            return GetTickCount() - since >= 300;
        },
        10000);
}

AxisSettings DefaultAxis(std::int16_t axis, std::int32_t flip) {
    AxisSettings a{};
    a.axis = axis;
    a.fastSpeed = 500000.0;
    a.slowSpeed = 25000.0;
    a.maxTravel = 1000000.0;
    a.minTravel = -1000000.0;
    a.zero = 32767;
    a.deadBand = 2048;
    a.range = 32767;
    a.flip = flip;
    return a;
}

// The simulated controller opened with its axes in jog mode and only X switched on, as the last
// tick saw them; the fast scales in force.
std::int16_t OpenWithXOn(const AxisSettings& x) {
    Rec() = Recorder{};
    ResetProgramState();
    PlonduLibrary()->Init();
    BindMotionLibrary(KetrixSimulator(PlatformMotionHost()));

    const std::int16_t h = KtxOpen(0, 2, "");
    if (h <= 0) return h;
    for (std::int16_t axis = 1; axis <= 2; ++axis) KtxSetOperatingMode(h, axis, 0, MODE_JOG);
    KtxEnableAxis(h, 1, 1);
    gState.hController = h;
    gState.xAxis = x;
    gState.yAxis = DefaultAxis(2, 1);
    gState.xStatus = KtxGetStatus(h, 1);
    gState.yStatus = KtxGetStatus(h, 2);
    EXPECT_NE(KtxDecodeStatus(h, gState.xStatus, COND_ENABLED), 0);
    EXPECT_EQ(KtxDecodeStatus(h, gState.yStatus, COND_ENABLED), 0);
    SetScales(SpeedChoice::Fast);
    return h;
}

TEST(JogTest, StickOffCentreMovesTheEnabledAxisAndCentreBringsItToRest) {
    if (const std::string why = qttest::VirtualJoystickUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    const std::int16_t h = OpenWithXOn(DefaultAxis(1, 0));
    ASSERT_GT(h, 0);

    VirtualJoystick stick;
    ASSERT_TRUE(stick.Attached());
    RunDialog(
        "MainDialog",
        [&stick](HWND dialog) {
            ASSERT_EQ(dozSetCapture(dialog, JOYSTICKID1, 55, TRUE), JOYERR_NOERROR);
            const double start = Position(1);

            stick.SetAxis(0, 20000);  // right: forward
            stick.SetAxis(1, 20000);  // the Y axis is off and must not move
            ASSERT_TRUE(QTest::qWaitFor([&] { return Position(1) > start + 1000.0; }, 10000))
                << "X stayed at " << Position(1);

            stick.SetAxis(0, 0);
            stick.SetAxis(1, 0);
            ASSERT_TRUE(ComesToRest(1));
            const double rest = Position(1);
            EXPECT_GT(rest, start);

            stick.SetAxis(0, -20000);  // left: reverse
            ASSERT_TRUE(QTest::qWaitFor([&] { return Position(1) < rest - 1000.0; }, 10000));
            stick.SetAxis(0, 0);
            ASSERT_TRUE(ComesToRest(1));
            EXPECT_EQ(Position(2), 0.0);
            EXPECT_GE(Rec().Count(MM_DOZ1MOVE), 4);
        },
        nullptr, JogHostProc);
    KtxClose(h);
}

// Pulling the joystick out mid-jog brings the axis to rest within about one capture period even
// when no reading of a centred stick would: zero 33000 with no dead band. Plugged back in, the
// axis stays at rest until the stick moves.
TEST(JogTest, LosingTheJoystickBringsTheJoggingAxisToRestWhateverItsCalibration) {
    if (const std::string why = qttest::VirtualJoystickUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    AxisSettings x = DefaultAxis(1, 0);
    x.zero = 33000;
    x.deadBand = 0;
    const std::int16_t h = OpenWithXOn(x);
    ASSERT_GT(h, 0);

    auto stick = std::make_unique<VirtualJoystick>();
    ASSERT_TRUE(stick->Attached());
    bool ran = false;
    const INT_PTR result = RunDialog(
        "MainDialog",
        [&](HWND dialog) {
            constexpr UINT kPeriod = 55;
            ASSERT_EQ(dozSetCapture(dialog, JOYSTICKID1, kPeriod, TRUE), JOYERR_NOERROR);
            ASSERT_NE(SetTimer(dialog, 9, kPeriod, nullptr), 0u);  // counts periods
            const double start = Position(1);
            stick->SetAxis(0, 20000);
            ASSERT_TRUE(QTest::qWaitFor([&] { return Position(1) > start + 1000.0; }, 10000));

            const int ticks = Rec().Count(WM_TIMER);
            stick->Detach();
            ASSERT_TRUE(QTest::qWaitFor([] { return Rec().Count(MM_DOZ1LOST) == 1; }, 10000));
            EXPECT_LE(Rec().Count(WM_TIMER) - ticks, 2) << "the loss came later than a period";
            ASSERT_TRUE(ComesToRest(1)) << "X still moves at " << Position(1);
            double velocity = -1.0;
            KtxGetVelocity(h, 1, &velocity);
            EXPECT_EQ(velocity, 0.0);
            const double rest = Position(1);
            const int moves = Rec().Count(MM_DOZ1MOVE);

            stick = std::make_unique<VirtualJoystick>();  // back in, centred at 32768
            ASSERT_TRUE(stick->Attached());
            ASSERT_TRUE(ComesToRest(1));
            EXPECT_EQ(Position(1), rest) << "moved before the stick did";
            EXPECT_EQ(Rec().Count(MM_DOZ1MOVE), moves);
            stick->SetAxis(0, 20000);
            ASSERT_TRUE(QTest::qWaitFor([&] { return Position(1) > rest + 1000.0; }, 10000));
            stick->SetAxis(0, 232);  // 33000 exactly: rest under this calibration
            ASSERT_TRUE(ComesToRest(1));
            EXPECT_EQ(Position(2), 0.0);
            ran = true;
        },
        nullptr, JogHostProc);
    EXPECT_EQ(result, kScriptDone);
    EXPECT_TRUE(ran);
    KtxClose(h);
}

}  // namespace
