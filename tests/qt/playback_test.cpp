// Teach-and-playback on the real backend: the virtual joystick jogs the simulated controller to
// three places, where points are taught (the Learn button twice, joystick button 1 once); Run
// plays them back in order on the program's own 55 ms tick, and both axes end in jog mode. The
// readouts and the plot's marker follow the axes all the way.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/library_binding.h"
#include "app/main_dialog.h"
#include "core/program_state.h"
#include "core/resource_ids.h"
#include "lib/ketrix/simulator/simulator.h"
#include "motion/jogging.h"
#include "motion/motion_library.h"
#include "motion/points.h"
#include "motion/status_tick.h"
#include "platform/joystick.h"
#include "platform/qt/virtual_pad.h"
#include "platform/timer.h"
#include "tests/qt/qt_test_support.h"
#include "ui/plot_window.h"

using namespace qttest;

namespace {

struct Place {
    double x, y;
};

// Where the axes stood each time a tick commanded the next point, and once playback ended.
std::vector<Place> gVisits;

double Position(std::int16_t axis) {
    double value = 0.0;
    KtxGetPosition(gState.hController, axis, &value);
    return value;
}

Place Here() {
    return Place{Position(1), Position(2)};
}

std::string TextOf(HWND dialog, int id) {
    char text[512] = {};
    GetWindowTextA(GetDlgItem(dialog, id), text, sizeof text);
    return text;
}

// Start-up is not run: this does what it would for the tick and the point buttons (index 0, the
// timer, the plot, the buttons) and hands every event to the program's procedure. A tick that
// commands a point is noted with where the axes stood.
INT_PTR PlaybackHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            Rec().dialog = window;
            SetDlgItemInt(window, IDC_INDEX, 0, TRUE);
            SetTimer(window, POLL_TIMER_ID, 55, nullptr);
            gState.hPlotWnd = CreatePlotWindow(window);
            UpdatePointButtons(window, 0, 0, 0);
            return TRUE;
        case WM_TIMER: {
            const bool wasRunning = gState.running != 0;
            const UINT before = GetDlgItemInt(window, IDC_INDEX, nullptr, FALSE);
            const Place at = Here();
            const INT_PTR result = MainDlgProc(window, message, wParam, lParam);
            const bool stepped = GetDlgItemInt(window, IDC_INDEX, nullptr, FALSE) != before;
            if (wasRunning && (stepped || gState.running == 0)) gVisits.push_back(at);
            return result;
        }
        case WM_CLOSE:
            return TRUE;
        default:
            return MainDlgProc(window, message, wParam, lParam);
    }
}

AxisSettings Axis(std::int16_t axis) {
    AxisSettings a{};
    a.axis = axis;
    a.fastSpeed = 600000.0;  // counts a minute: 10000 a second
    a.slowSpeed = 150000.0;
    a.maxTravel = 20000.0;
    a.minTravel = -20000.0;
    a.zero = 32767;
    a.deadBand = 2048;
    a.range = 32767;
    return a;
}

bool Enabled(HWND dialog, int id) {
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

void Click(HWND dialog, int id) {
    QTest::mouseClick(dozqt::WidgetOf(GetDlgItem(dialog, id)), Qt::LeftButton);
}

// True once both axes have held still for a while, polled from the event loop.
bool BothAtRest() {
    Place last = Here();
    DWORD since = GetTickCount();
    return QTest::qWaitFor(
        [&] {
            const Place now = Here();
            if (now.x != last.x || now.y != last.y) {
                last = now;
                since = GetTickCount();
            }
            return GetTickCount() - since >= 300;
        },
        10000);
}

bool InJogMode(std::int16_t axis) {
    const std::uint32_t status = KtxGetStatus(gState.hController, axis);
    return KtxDecodeStatus(gState.hController, status, KTX_COND_JOG_MODE) != 0;
}

// The readouts show the present positions and the marker sits where they map to.
bool DisplayFollows(HWND dialog) {
    const Place p = Here();
    if (TextOf(dialog, IDC_X_READOUT) != ReadoutText(p.x)) return false;
    if (TextOf(dialog, IDC_Y_READOUT) != ReadoutText(p.y)) return false;
    RECT client{};
    GetClientRect(gState.hPlotWnd, &client);
    AxisSettings x = gState.xAxis, y = gState.yAxis;
    x.position = p.x;
    y.position = p.y;
    const PlotPixel marker =
        PerMilleToPixel(client.right, client.bottom, PerMilleOfTravel(x), PerMilleOfTravel(y));
    return GetWindowLongA(gState.hPlotWnd, kDrawnXOffset) == marker.x &&
           GetWindowLongA(gState.hPlotWnd, kDrawnYOffset) == marker.y;
}

TEST(PlaybackTest, ThreeJoggedPointsAreVisitedInOrderAndBothAxesEndInJogMode) {
    if (const std::string why = qttest::VirtualJoystickUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(FreshBackend());
    Rec() = Recorder{};
    ResetProgramState();
    gVisits.clear();
    BindMotionLibrary(KetrixSimulator(PlatformMotionHost()));
    const std::int16_t h = KtxOpen(0, 2, "");
    ASSERT_GT(h, 0);
    for (std::int16_t axis = 1; axis <= 2; ++axis) KtxSetOperatingMode(h, axis, 0, MODE_JOG);
    gState.hController = h;
    gState.xAxis = Axis(1);
    gState.yAxis = Axis(2);
    SetScales(SpeedChoice::Fast);

    VirtualJoystick stick;
    ASSERT_TRUE(stick.Attached());
    std::array<Place, 3> taught{};
    bool ran = false;
    RunDialog(
        "MainDialog",
        [&](HWND dialog) {
            ASSERT_NE(gState.hPlotWnd, nullptr);
            ASSERT_EQ(dozSetCapture(dialog, JOYSTICKID1, 55, TRUE), JOYERR_NOERROR);
            Click(dialog, IDC_X_ON);
            Click(dialog, IDC_Y_ON);
            // Jogging goes by the status words of the last tick.
            ASSERT_TRUE(QTest::qWaitFor([] {
                return KtxDecodeStatus(gState.hController, gState.yStatus, COND_ENABLED) != 0;
            }));

            // Point 0: X to the right, taught with the Learn button.
            stick.SetAxis(0, 20000);
            ASSERT_TRUE(QTest::qWaitFor([] { return Position(1) > 3000.0; }, 10000));
            stick.SetAxis(0, 0);
            ASSERT_TRUE(BothAtRest());
            taught[0] = Here();
            Click(dialog, IDC_LEARN);
            // Point 1: Y forward, taught with joystick button 1.
            stick.SetAxis(1, 20000);
            ASSERT_TRUE(QTest::qWaitFor([] { return Position(2) > 3000.0; }, 10000));
            stick.SetAxis(1, 0);
            ASSERT_TRUE(BothAtRest());
            taught[1] = Here();
            stick.SetButton(0, true);
            ASSERT_TRUE(QTest::qWaitFor([] { return gState.pointTotal == 2; }, 10000));
            stick.SetButton(0, false);
            // Point 2: X to the left of the start, Learn again.
            stick.SetAxis(0, -20000);
            ASSERT_TRUE(QTest::qWaitFor([] { return Position(1) < -3000.0; }, 10000));
            stick.SetAxis(0, 0);
            ASSERT_TRUE(BothAtRest());
            taught[2] = Here();
            Click(dialog, IDC_LEARN);
            EXPECT_EQ(TextOf(dialog, IDC_INDEX), "3");
            EXPECT_EQ(TextOf(dialog, IDC_TOTAL), "3");
            ASSERT_TRUE(QTest::qWaitFor([&] { return DisplayFollows(dialog); }));

            Click(dialog, IDC_REWIND);
            EXPECT_TRUE(Enabled(dialog, IDC_RUN));
            Click(dialog, IDC_RUN);
            EXPECT_EQ(gState.running, 1);
            EXPECT_TRUE(Enabled(dialog, IDC_STOP));
            EXPECT_FALSE(Enabled(dialog, IDC_LEARN));
            // Part way, the readouts and the marker follow the moving axes.
            ASSERT_TRUE(QTest::qWaitFor([] { return gVisits.size() == 2; }, 10000));
            ASSERT_TRUE(QTest::qWaitFor([&] { return DisplayFollows(dialog); }));
            ASSERT_TRUE(QTest::qWaitFor([] { return gState.running == 0; }, 20000))
                << "playback did not end; Index " << TextOf(dialog, IDC_INDEX);

            // The first step left from where teaching ended; each later one, and the end, came
            // once both axes had settled on the point before.
            ASSERT_EQ(gVisits.size(), 4u);
            for (std::size_t k = 0; k < taught.size(); ++k) {
                EXPECT_NEAR(gVisits[k + 1].x, taught[k].x, 10.0) << "point " << k;
                EXPECT_NEAR(gVisits[k + 1].y, taught[k].y, 10.0) << "point " << k;
            }
            EXPECT_TRUE(InJogMode(1));
            EXPECT_TRUE(InJogMode(2));
            ASSERT_TRUE(BothAtRest());
            EXPECT_NEAR(Position(1), taught[2].x, 10.0);
            EXPECT_NEAR(Position(2), taught[2].y, 10.0);
            EXPECT_EQ(TextOf(dialog, IDC_INDEX), "3");
            EXPECT_FALSE(Enabled(dialog, IDC_RUN));
            EXPECT_FALSE(Enabled(dialog, IDC_STOP));
            EXPECT_TRUE(Enabled(dialog, IDC_LEARN));
            EXPECT_TRUE(Enabled(dialog, IDC_REWIND));
            ASSERT_TRUE(QTest::qWaitFor([&] { return DisplayFollows(dialog); }));

            // Jogging works again after playback.
            const double before = Position(1);
            stick.SetAxis(0, 20000);
            EXPECT_TRUE(QTest::qWaitFor([&] { return Position(1) > before + 1000.0; }, 10000));
            stick.SetAxis(0, 0);
            EXPECT_TRUE(BothAtRest());
            ran = true;
        },
        nullptr, PlaybackHostProc);
    EXPECT_TRUE(ran);
    KtxClose(h);
}

}  // namespace
