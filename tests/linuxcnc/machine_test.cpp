// The program jogging a real LinuxCNC (its XY simulation) through the LinuxCNC driver: the stick
// moves the machine at the commanded speed, a centred stick stops it, the soft limits hold,
// taught points play back, and the driver survives the machine's faults.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/library_binding.h"
#include "app/winmain.h"
#include "core/program_state.h"
#include "core/resource_ids.h"
#include "lib/ketrix/dispatch/motion_library.h"
#include "motion/jogging.h"
#include "motion/motion_library.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "tests/linuxcnc/linuxcnc_sim.h"
#include "tests/support/scripted_driver.h"
#include "tests/support/test_folders.h"

namespace {

using Clock = std::chrono::steady_clock;
using ketrix::linuxcnc::ReplyKind;
using ketrix::linuxcnc::RshConnection;
using linuxcnc_test::SimInstance;

constexpr DWORD kTickMs = 55;            // the program's poll and capture period
constexpr double kCountsPerMm = 1000.0;  // units_per_count = 0.001 on a machine in mm
constexpr double kFastMmPerSecond = 20.0;
constexpr double kFastSpeed = kFastMmPerSecond * kCountsPerMm * 60.0;  // counts a minute
constexpr double kSoftLimit = 30000.0;  // counts: the controllers file's limits, +-30 mm

SimInstance* gSim = nullptr;

class SimEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        std::string why;
        if (!SimInstance::Available(why)) {
            // CI installs LinuxCNC: there, a missing one is a failure, never a skip.
            const char* ci = std::getenv("CI");
            if (ci && std::string(ci) == "true") FAIL() << why;
            unavailable_ = why;
            return;
        }
        gSim = &sim_;
        const std::string error = sim_.Start();
        if (!error.empty()) FAIL() << error;
    }
    void TearDown() override {
        sim_.Stop();
        gSim = nullptr;
    }
    static std::string unavailable_;

  private:
    SimInstance sim_;
};
std::string SimEnvironment::unavailable_;

// The controllers file: LinuxCNC's XY simulation as controller 0, the one the program opens
// with no settings.
std::string ControllersFile(const char* password, const char* names = "X Y") {
    return std::string(
               "[controller 0]\n"
               "driver = linuxcnc\n"
               "model = XY simulation\n"
               "port = 5007\n"
               "password = ") +
           password +
           "\n"
           "axis_names = " +
           names +
           "\n"
           "units_per_count = 0.001\n"
           "max_velocity = 3000000\n"
           "soft_limit_low = -30000\n"
           "soft_limit_high = 30000\n";
}

class MachineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!SimEnvironment::unavailable_.empty()) GTEST_SKIP() << SimEnvironment::unavailable_;
        ASSERT_NE(gSim, nullptr);
        const std::string error = gSim->Reset();
        ASSERT_EQ(error, "");
        ASSERT_EQ(observer_.Open("127.0.0.1", linuxcnc_test::kPort, linuxcnc_test::kConnectPassword,
                                 2000),
                  ReplyKind::Ok);
        WriteControllers(linuxcnc_test::kEnablePassword);
        ResetProgramState();
        headless::Reset();
        headless::SetDriver(&driver_);
    }
    void TearDown() override {
        driver_.VerifyAllCame();
        headless::Reset();
        KetrixEndMotionLibrary();
        KetrixSetConfigurationPath(nullptr);
        std::error_code ignored;
        std::filesystem::remove(ControllersPath(), ignored);
    }

    static std::filesystem::path ControllersPath() {
        return std::filesystem::temp_directory_path() /
               ("doz-linuxcnc-controllers-" + std::to_string(::getpid()) + ".ini");
    }

    void WriteControllers(const char* password, const char* names = "X Y") {
        const auto path = ControllersPath();
        std::ofstream(path, std::ios::trunc) << ControllersFile(password, names);
        KetrixSetConfigurationPath(path.c_str());
    }

    // The program's error report is expected once while the program runs, with `text` in it;
    // the operator answers No and carries on.
    void ExpectReport(std::string text) { reports_.push_back(std::move(text)); }

    // Runs the program with its embedded libraries; `body` runs in the main window and ends it.
    void RunProgram(std::function<void(HWND)> body) {
        BindEmbeddedLibraries();
        driver_.ExpectDialog("MainDialog", [&](HWND main) {
            body(main);
            if (headless::IsAlive(main)) EndDialog(main, 0);
        });
        for (const std::string& text : reports_) driver_.ExpectBox(text, IDNO);
        char commandLine[] = "";
        EXPECT_EQ(WinMain(nullptr, nullptr, commandLine, 0), 0);
    }

  public:
    static void PrepareToJogFor(HWND main) { PrepareToJog(main); }
    static void Run(DWORD ms) { RunFor(ms); }

  protected:
    // Jogging at the fast speed from a full deflection, both axes on, the stick as read.
    static void PrepareToJog(HWND main) {
        for (AxisSettings* a : {&gState.xAxis, &gState.yAxis}) {
            a->fastSpeed = kFastSpeed;
            a->flip = 0;
        }
        SetScales(SpeedChoice::Fast);
        headless::ClickControl(main, IDC_X_ON);
        headless::ClickControl(main, IDC_Y_ON);
        RunFor(2 * kTickMs);
    }

    // Moves the program's clock on in step with the real one, tick by tick: the machine moves
    // in real time. (Waiting on an external process, not a test's own sleep.)
    static void RunFor(DWORD ms) {
        auto next = Clock::now();
        for (DWORD done = 0; done < ms; done += kTickMs) {
            next += std::chrono::milliseconds(kTickMs);
            std::this_thread::sleep_until(next);
            headless::Advance(kTickMs);
        }
    }

    // RunFor, tick by tick, until `done` holds or `boundMs` have passed; whether it held.
    static bool RunUntil(const std::function<bool()>& done, DWORD boundMs) {
        for (DWORD waited = 0; waited < boundMs; waited += kTickMs) {
            RunFor(kTickMs);
            if (done()) return true;
        }
        return false;
    }

    // The machine's own reading of an axis (0 X, 1 Y), in mm, on a connection of the test's.
    double MachineMm(int axis) {
        const auto r = observer_.Get("abs_act_pos " + std::to_string(axis), 1, 2000);
        EXPECT_EQ(r.kind, ReplyKind::Ok);
        return std::strtod(r.text.c_str(), nullptr);
    }

    ScriptedDriver driver_;
    std::vector<std::string> reports_;
    RshConnection observer_;
};

TEST_F(MachineTest, TheStickJogsEachAxisAtItsSpeedAndACentredStickStopsIt) {
    struct Case {
        const char* what;
        UINT x, y;
        int axis;  // the one that moves
        double sign;
    };
    const Case cases[] = {{"X forward", 65535, 32767, 0, 1.0}, {"Y reverse", 32767, 0, 1, -1.0}};
    RunProgram([&](HWND main) {
        PrepareToJog(main);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const double startMoving = MachineMm(c.axis);
            const double startStill = MachineMm(1 - c.axis);
            headless::MoveStick(c.x, c.y);
            RunFor(3 * kTickMs);  // captured, commanded and up to speed
            // Each reading is timed at the middle of its exchange, over a second of motion, so
            // that a slow answer on a busy machine weighs little.
            const auto timedRead = [&](double& mm) {
                const auto before = Clock::now();
                mm = MachineMm(c.axis);
                return before + (Clock::now() - before) / 2;
            };
            double from = 0.0, to = 0.0;
            const auto t0 = timedRead(from);
            RunFor(20 * kTickMs);
            const auto t1 = timedRead(to);
            const double seconds = std::chrono::duration<double>(t1 - t0).count();
            const double mmPerSecond = (to - from) / seconds;
            EXPECT_NEAR(mmPerSecond, c.sign * kFastMmPerSecond, 0.15 * kFastMmPerSecond);
            EXPECT_NEAR(MachineMm(1 - c.axis), startStill, 1e-6) << "the other axis moved";

            headless::MoveStick(32767, 32767);
            // The capture sees the centred stick at its next poll (within a tick), the stop goes
            // out at once, and the machine brakes within a tick or two more.
            RunFor(3 * kTickMs);
            const double stopped = MachineMm(c.axis);
            RunFor(5 * kTickMs);
            EXPECT_NEAR(MachineMm(c.axis), stopped, 1e-6) << "still moving after centring";
            EXPECT_GT(std::fabs(stopped - startMoving), 3.0);
        }
    });
}

// Before homing LinuxCNC jogs joints only: a machine declared by joint numbers jogs then too.
TEST_F(MachineTest, AnUnhomedMachineJogsByJointNumbers) {
    ASSERT_EQ(gSim->Reset(SimInstance::Homing::Unhomed), "");
    ASSERT_EQ(
        observer_.Open("127.0.0.1", linuxcnc_test::kPort, linuxcnc_test::kConnectPassword, 2000),
        ReplyKind::Ok);  // the instance may be a new one
    WriteControllers(linuxcnc_test::kEnablePassword, "0 1");
    RunProgram([&](HWND main) {
        PrepareToJog(main);
        const auto joint = [&](int j) {
            const auto r = observer_.Get("joint_pos " + std::to_string(j), 1, 2000);
            return std::strtod(r.text.c_str(), nullptr);
        };
        const double x = joint(0), y = joint(1);
        headless::MoveStick(32767, 65535);
        RunFor(10 * kTickMs);
        headless::MoveStick(32767, 32767);
        RunFor(3 * kTickMs);
        EXPECT_GT(joint(1) - y, 3.0);
        EXPECT_NEAR(joint(0), x, 1e-6);
        EXPECT_EQ(observer_.Get("joint_homed 0", 1, 2000).text, "NO");
    });
}

TEST_F(MachineTest, AnUnhomedMachineDeclaredByAxisLettersSaysWhyItDoesNotJog) {
    ASSERT_EQ(gSim->Reset(SimInstance::Homing::Unhomed), "");
    ExpectReport("not homed");
    RunProgram([&](HWND main) {
        PrepareToJog(main);
        headless::MoveStick(65535, 32767);
        RunFor(6 * kTickMs);
        headless::MoveStick(32767, 32767);
        RunFor(2 * kTickMs);
    });
}

TEST_F(MachineTest, TheSoftLimitsHoldAJog) {
    RunProgram([&](HWND main) {
        PrepareToJog(main);
        headless::MoveStick(65535, 32767);
        RunFor(2200);  // 30 mm at 20 mm/s is 1.5 s
        const double held = MachineMm(0);
        EXPECT_GE(held, kSoftLimit / kCountsPerMm - 0.01);
        // At most a tick's travel and the braking beyond the limit.
        EXPECT_LE(held, kSoftLimit / kCountsPerMm + kFastMmPerSecond * 0.1);
        EXPECT_GT(KtxDecodeStatus(gState.hController, gState.xStatus, KTX_COND_HIGH_LIMIT), 0);
        RunFor(5 * kTickMs);
        EXPECT_NEAR(MachineMm(0), held, 1e-6);
        // Back inside is allowed.
        headless::MoveStick(0, 32767);
        RunFor(6 * kTickMs);
        EXPECT_LT(MachineMm(0), held - 1.0);
        headless::MoveStick(32767, 32767);
        RunFor(2 * kTickMs);
    });
}

TEST_F(MachineTest, TaughtPointsPlayBackInOrderAndTheAxesEndInJogMode) {
    RunProgram([&](HWND main) {
        PrepareToJog(main);
        // Point 0 at about (+8, 0) mm, point 1 at about (+8, +8) mm.
        headless::MoveStick(65535, 32767);
        RunFor(8 * kTickMs);
        headless::MoveStick(32767, 32767);
        RunFor(3 * kTickMs);
        const double ax = MachineMm(0), ay = MachineMm(1);
        headless::ClickControl(main, IDC_LEARN);
        headless::MoveStick(32767, 65535);
        RunFor(8 * kTickMs);
        headless::MoveStick(32767, 32767);
        RunFor(3 * kTickMs);
        const double bx = MachineMm(0), by = MachineMm(1);
        headless::ClickControl(main, IDC_LEARN);
        ASSERT_GT(by - ay, 3.0);
        // Away from both, then play back.
        headless::MoveStick(0, 0);
        RunFor(12 * kTickMs);
        headless::MoveStick(32767, 32767);
        RunFor(3 * kTickMs);
        headless::ClickControl(main, IDC_REWIND);
        headless::ClickControl(main, IDC_RUN);
        int reachedA = -1, reachedB = -1;
        for (int tick = 0; tick < 120 && gState.running != 0; ++tick) {
            RunFor(kTickMs);
            const double x = MachineMm(0), y = MachineMm(1);
            if (reachedA < 0 && std::hypot(x - ax, y - ay) < 0.01) reachedA = tick;
            if (reachedB < 0 && std::hypot(x - bx, y - by) < 0.01) reachedB = tick;
        }
        EXPECT_EQ(gState.running, 0) << "playback did not end";
        ASSERT_GE(reachedA, 0) << "point 0 never visited";
        ASSERT_GE(reachedB, 0) << "point 1 never visited";
        EXPECT_LT(reachedA, reachedB);
        RunFor(kTickMs);
        for (const AxisSettings* a : {&gState.xAxis, &gState.yAxis}) {
            const std::uint32_t status = KtxGetStatus(gState.hController, a->axis);
            EXPECT_GT(KtxDecodeStatus(gState.hController, status, KTX_COND_JOG_MODE), 0);
        }
    });
}

// --- Faults: each is reported once and nothing is sent after it that could move the machine.

// Jogging X forward at the fast speed, under way.
void JogX(HWND main) {
    MachineTest::PrepareToJogFor(main);
    headless::MoveStick(65535, 32767);
    MachineTest::Run(4 * kTickMs);
}

TEST_F(MachineTest, AnInstanceKilledMidJogIsReportedOnceAndNeverReconnected) {
    ExpectReport("The controller does not respond");
    RunProgram([&](HWND main) {
        JogX(main);
        gSim->KillAll();
        RunFor(10 * kTickMs);
        EXPECT_EQ(KtxGetStatus(gState.hController, 1), 0u);
        EXPECT_EQ(KtxCheckError(gState.hController), KTX_ERR_NO_RESPONSE);
        // A new instance comes up; the driver does not go back to it by itself.
        ASSERT_EQ(gSim->Start(), "");
        RshConnection fresh;
        ASSERT_EQ(
            fresh.Open("127.0.0.1", linuxcnc_test::kPort, linuxcnc_test::kConnectPassword, 2000),
            ReplyKind::Ok);
        RunFor(10 * kTickMs);
        EXPECT_EQ(fresh.Get("estop", 0, 2000).text, "ON") << "someone switched the machine on";
        double position = 0.0;
        EXPECT_EQ(KtxGetPosition(gState.hController, 1, &position), KTX_ERR_NO_RESPONSE);
    });
}

TEST_F(MachineTest, AStalledTaskIsCaughtByTheWatchdogWhichStopsTheMachine) {
    ExpectReport("stood still");
    RunProgram([&](HWND main) {
        JogX(main);
        // LinuxCNC's task process dies: replies still come, positions freeze.
        ASSERT_TRUE(gSim->KillProcess("milltask"));
        RunFor(12 * kTickMs);
        // Stopping goes through the dead task and is never confirmed: the driver reported it
        // once and sends nothing more.
        EXPECT_EQ(KtxCheckError(gState.hController), KTX_ERR_MACHINE);
        double position = 0.0;
        EXPECT_EQ(KtxGetPosition(gState.hController, 1, &position), KTX_ERR_MACHINE);
    });
    gSim->KillAll();  // a LinuxCNC without its task is no use to the next test
}

TEST_F(MachineTest, TheMachinesEStopIsReportedAndNeverUndone) {
    ExpectReport("e-stop");
    RunProgram([&](HWND main) {
        JogX(main);
        ASSERT_EQ(gSim->Halcmd("sets estop-pressed 1"), 0);  // the e-stop button pressed
        // The e-stop passes LinuxCNC's I/O and task cycles first: a busy machine takes longer.
        const bool off = RunUntil(
            [] {
                return KtxDecodeStatus(gState.hController, gState.xStatus, KTX_COND_ENABLED) <= 0;
            },
            3000);
        EXPECT_TRUE(off) << "the axis still shows on";
        ASSERT_EQ(gSim->Halcmd("sets estop-pressed 0"), 0);  // and released
        const double x = MachineMm(0);
        RunFor(8 * kTickMs);
        EXPECT_EQ(observer_.Get("estop", 0, 2000).text, "ON") << "the driver left e-stop by itself";
        EXPECT_NEAR(MachineMm(0), x, 1e-6);
    });
}

TEST_F(MachineTest, AnotherClientTakingControlIsReportedAndLeftInControl) {
    ExpectReport("Another client took control");
    RunProgram([&](HWND main) {
        JogX(main);
        RshConnection other;
        ASSERT_TRUE(gSim->Control(other));
        RunFor(4 * kTickMs);
        EXPECT_EQ(other.Set("jog_stop X", 2000).kind, ReplyKind::Ok);
        headless::MoveStick(32767, 32767);
        RunFor(6 * kTickMs);
        // Nothing was sent to take control back.
        EXPECT_EQ(other.Get("enable", 0, 2000).text, "ON");
    });
}

TEST_F(MachineTest, AWrongPasswordRefusesTheOpenWithoutRepeatingIt) {
    WriteControllers("not-the-password");
    const KtxApi* api = KetrixMotionLibrary(PlatformMotionHost());
    EXPECT_EQ(api->Open(0, KTX_OPEN_DEFAULT, ""), KTX_ERR_MACHINE);
    char text[KTX_ERROR_TEXT_SIZE] = {};
    api->ErrorText(KTX_ERR_MACHINE, text, sizeof text);
    EXPECT_NE(std::string(text).find("refused the enable password"), std::string::npos) << text;
    EXPECT_EQ(std::string(text).find("not-the-password"), std::string::npos);
}

}  // namespace

int main(int argc, char** argv) {
    ProcessFolders();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new SimEnvironment);
    return RUN_ALL_TESTS();
}
