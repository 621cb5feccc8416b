// The whole program on the real backend, as an operator runs it: no settings file, start, jog
// both axes with a virtual joystick, teach two points, play them back, change a speed in the
// configuration dialog, move the window and choose Exit. The settings file then holds the first
// run's records, and a second start restores the window's place and both records.
#include <SDL.h>
#include <gtest/gtest.h>

#include <QTimer>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/library_binding.h"
#include "core/program_state.h"
#include "core/resource_ids.h"
#include "lib/ketrix/simulator/simulator.h"
#include "motion/dialog_library.h"
#include "motion/motion_library.h"
#include "platform/qt/virtual_pad.h"
#include "platform/timer.h"
#include "tests/qt/program_run.h"
#include "tests/qt/qt_test_support.h"

using namespace qttest;

namespace {

std::filesystem::path SettingsFile() {
    return ProcessFolders().Program() / "brisko.ini";
}

std::vector<std::string> SettingsLines() {
    std::ifstream in(SettingsFile());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

double Position(std::int16_t axis) {
    double value = 0.0;
    KtxGetPosition(gState.hController, axis, &value);
    return value;
}

// A point move ends once the following error is within the axis's settle window.
double SettleWindow(std::int16_t axis) {
    KtxAxisParameters parameters{};
    BoundMotionLibrary()->GetAxisParameters(gState.hController, axis, &parameters);
    return parameters.settleWindow;
}

bool InJogMode(std::int16_t axis) {
    const std::uint32_t status = KtxGetStatus(gState.hController, axis);
    return KtxDecodeStatus(gState.hController, status, KTX_COND_JOG_MODE) != 0;
}

// True once both axes have held still for 300 ms of the program's clock.
bool BothAtRest() {
    double x = Position(1), y = Position(2);
    DWORD since = GetTickCount();
    return QTest::qWaitFor(
        [&] {
            const double nx = Position(1), ny = Position(2);
            if (nx != x || ny != y) {
                x = nx;
                y = ny;
                since = GetTickCount();
            }
            return GetTickCount() - since >= 300;
        },
        10000);
}

void Click(HWND dialog, int id) {
    QTest::mouseClick(dozqt::WidgetOf(GetDlgItem(dialog, id)), Qt::LeftButton);
}

// Answers the configuration dialog once it opens: a new fast speed for X, then OK.
class ConfigureWhenOpen {
  public:
    explicit ConfigureWhenOpen(const char* fastSpeed) {
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, [this, fastSpeed] {
            const HWND dialog = DialogNamed("ConfigDialog", true);
            if (dialog == nullptr) return;
            poll_.stop();
            answered_ = true;
            SetDlgItemTextA(dialog, IDC_CFG_X_FAST, fastSpeed);
            Click(dialog, IDOK);
        });
        poll_.start();
    }
    bool Answered() const { return answered_; }

  private:
    QTimer poll_;
    bool answered_ = false;
};

class WholeProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = qttest::VirtualJoystickUnavailable(); !why.empty())
            GTEST_SKIP() << why;
        ASSERT_TRUE(FreshBackend());
        std::filesystem::remove(SettingsFile());
        ResetProgramState();
        BindMotionLibrary(KetrixSimulator(PlatformMotionHost()));
        BindDialogLibrary(PlonduLibrary());
    }
};

TEST_F(WholeProgramTest, AFirstRunIsKeptAndTheNextStartRestoresIt) {
    VirtualJoystick stick;
    ASSERT_TRUE(stick.Attached());
    double taughtX = 0.0, taughtY = 0.0;
    const bool firstRan = RunProgram([&](HWND window) {
        ASSERT_GT(gState.hController, 0);
        Click(window, IDC_X_ON);
        Click(window, IDC_Y_ON);
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return KtxDecodeStatus(gState.hController, gState.yStatus, COND_ENABLED) != 0; }));

        // A small deflection: X to the right, then Y, each taught where it came to rest.
        stick.SetAxis(0, 4000);
        ASSERT_TRUE(QTest::qWaitFor([] { return Position(1) > 3000.0; }, 10000));
        stick.SetAxis(0, 0);
        ASSERT_TRUE(BothAtRest());
        taughtX = Position(1);
        Click(window, IDC_LEARN);
        stick.SetAxis(1, 4000);
        ASSERT_TRUE(QTest::qWaitFor([] { return std::abs(Position(2)) > 3000.0; }, 10000));
        stick.SetAxis(1, 0);
        ASSERT_TRUE(BothAtRest());
        taughtY = Position(2);
        Click(window, IDC_LEARN);
        ASSERT_EQ(gState.pointTotal, 2u);

        // Playback from point 0: the axes go back to where X was taught, then to the second
        // point, and end in jog mode.
        Click(window, IDC_REWIND);
        Click(window, IDC_RUN);
        ASSERT_EQ(gState.running, 1);
        ASSERT_TRUE(QTest::qWaitFor([] { return gState.running == 0; }, 20000));
        EXPECT_NEAR(Position(1), taughtX, SettleWindow(1));
        EXPECT_NEAR(Position(2), taughtY, SettleWindow(2));
        EXPECT_TRUE(InJogMode(1));
        EXPECT_TRUE(InJogMode(2));

        ConfigureWhenOpen configure("250000");
        SendMessageA(window, WM_COMMAND, IDM_JOYSTICK, 0);
        EXPECT_TRUE(configure.Answered()) << "the configuration dialog never showed";
        EXPECT_EQ(gState.xAxis.fastSpeed, 250000.0);

        SetWindowPos(window, nullptr, 150, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        PostMessageA(window, WM_COMMAND, IDM_EXIT, 0);
    });
    ASSERT_TRUE(firstRan) << "the main window never showed";

    // The accepted configuration's writes first (each axis's zero and range, then the mark),
    // then the records and the window settings in the order the close writes them, a blank line
    // before each new section.
    const std::vector<std::string> expected = {
        "[X Axis]",
        "Zero=32767",
        "Range=32767",
        "Axis=1",
        "Display=0",
        "FastSpeed=250000.000000",
        "SlowSpeed=25000.000000",
        "MaxTravel=10000.000000",
        "MinTravel=-10000.000000",
        "DeadBand=2048",
        "Flip=0",
        "",
        "[Y Axis]",
        "Zero=32767",
        "Range=32767",
        "Axis=2",
        "Display=0",
        "FastSpeed=500000.000000",
        "SlowSpeed=25000.000000",
        "MaxTravel=10000.000000",
        "MinTravel=-10000.000000",
        "DeadBand=2048",
        "Flip=1",
        "",
        "[General]",
        "Calibrated=1",
        "",
        "[Settings]",
        "XPos=150",
        "YPos=120",
        "ControllerID=0",
        "AutoInit=0",
    };
    EXPECT_EQ(SettingsLines(), expected);

    ResetProgramState();
    const bool secondRan = RunProgram([&](HWND window) {
        RECT place{};
        GetWindowRect(window, &place);
        EXPECT_EQ(place.left, 150);
        EXPECT_EQ(place.top, 120);
        EXPECT_EQ(gState.xAxis.fastSpeed, 250000.0);
        EXPECT_EQ(gState.yAxis.flip, 1);
        EXPECT_EQ(gState.xAxis.range, 32767);
        PostMessageA(window, WM_COMMAND, IDM_EXIT, 0);
    });
    ASSERT_TRUE(secondRan) << "the main window never showed the second time";
}

}  // namespace
