// The table the program binds: the controllers of every implementation in one list, each call
// routed to the implementation behind its handle, and the simulator's own table when no LinuxCNC
// machine is declared.
#include <string>

#include "lib/ketrix/dispatch/motion_library.h"
#include "tests/ketrix/simulator_fixture.h"

namespace {

class MotionLibraryTest : public SimulatorTest {
  protected:
    void TearDown() override {
        KetrixEndMotionLibrary();
        SimulatorTest::TearDown();
    }
    const KtxApi* Start() { return KetrixMotionLibrary(clock.host()); }
};

// Port 1 on this computer: nobody listens, so a connection is refused at once.
constexpr const char* kMachines =
    "[controller 5]\ndriver = linuxcnc\nmodel = XY mill\nport = 1\naxis_names = X Y\n"
    "[controller 0]\ndriver = linuxcnc\nport = 1\naxis_names = 0\n";

TEST_F(MotionLibraryTest, WithoutAMachineItIsTheSimulatorItself) {
    EXPECT_EQ(Start(), KetrixSimulator(clock.host()));
}

TEST_F(MotionLibraryTest, MachinesAreListedBesideTheSimulatedControllersByNumber) {
    WriteConfiguration(kMachines);
    const KtxApi* ktx = Start();
    ASSERT_EQ(ktx->ControllerCount(), 3);
    const struct {
        std::int16_t number, axes;
        const char* model;
    } expected[] = {{0, 1, "LinuxCNC machine at 127.0.0.1:1"},
                    {1, 2, "Ketrix two-axis stepper controller (simulated)"},
                    {5, 2, "XY mill"}};
    for (std::int16_t i = 0; i < 3; ++i) {
        KtxControllerInfo info{};
        ASSERT_EQ(ktx->ControllerAt(i, &info), KTX_OK);
        EXPECT_EQ(info.number, expected[i].number);
        EXPECT_EQ(info.axisCount, expected[i].axes);
        EXPECT_STREQ(info.model, expected[i].model);
    }
    EXPECT_EQ(ktx->ControllerAt(3, nullptr), KTX_ERR_BAD_ARGUMENT);
}

TEST_F(MotionLibraryTest, CallsReachTheImplementationBehindTheirHandle) {
    WriteConfiguration(kMachines);
    const KtxApi* ktx = Start();
    // A machine that does not answer refuses the open; the simulated controller beside it opens.
    EXPECT_EQ(ktx->Open(5, KTX_OPEN_DEFAULT, ""), KTX_ERR_NO_RESPONSE);
    const std::int16_t stepper = ktx->Open(1, KTX_OPEN_DEFAULT, "");
    ASSERT_GT(stepper, 0);
    EXPECT_EQ(ktx->ControllerNumber(stepper), 1);
    ASSERT_EQ(ktx->SetOperatingMode(stepper, 1, 0, KTX_MODE_JOG), KTX_OK);
    ASSERT_EQ(ktx->EnableAxis(stepper, 1, 1), KTX_OK);
    ktx->SetVelocity(stepper, 1, 1000.0);
    ktx->Go(stepper, 1);
    clock.now += 1000;
    double position = 0.0;
    ASSERT_EQ(ktx->GetPosition(stepper, 1, &position), KTX_OK);
    EXPECT_GT(position, 0.0);
    // A failure is remembered for the handle that made it, and notified to its window.
    int mainWindow = 0;
    ktx->ErrorNotify(&mainWindow, stepper, KTX_NOTIFY_POST);
    EXPECT_EQ(ktx->GetPosition(stepper, 3, &position), KTX_ERR_BAD_AXIS);
    EXPECT_EQ(ktx->CheckError(stepper), KTX_ERR_BAD_AXIS);
    ASSERT_FALSE(clock.posted.empty());
    EXPECT_EQ(clock.posted.back().operation, "KtxGetPosition");
    // A handle not open fails as one.
    EXPECT_EQ(ktx->GetPosition(static_cast<std::int16_t>(stepper + 1), 1, &position),
              KTX_ERR_BAD_HANDLE);
    EXPECT_EQ(ktx->Close(stepper), KTX_OK);
    EXPECT_EQ(ktx->Close(stepper), KTX_ERR_BAD_HANDLE);
}

TEST_F(MotionLibraryTest, TheMachineErrorTextIsTheMachinesOwnAndOtherCodesAreTheLibrarys) {
    WriteConfiguration(kMachines);
    const KtxApi* ktx = Start();
    char text[KTX_ERROR_TEXT_SIZE] = {};
    ASSERT_EQ(ktx->ErrorText(KTX_ERR_NO_RESPONSE, text, sizeof text), KTX_OK);
    EXPECT_STREQ(text, "The controller does not respond; the connection is lost.");
    ASSERT_EQ(ktx->ErrorText(KTX_ERR_MACHINE, text, sizeof text), KTX_OK);
    EXPECT_STREQ(text, "The machine stopped or refused a command.");
}

}  // namespace
