// One joystick move with both axes on: from the main window procedure to the library calls it
// makes (two status decodes, then direction, velocity and go per axis), on the headless backend.
// Twice: on the recording fake with its recording off (the program's own cost), and on the
// embedded simulator bound as the program binds it (what a move costs in the program as it
// runs). The capture period is 55 ms; target: under 2 us.
#include <benchmark/benchmark.h>

#include "app/library_binding.h"
#include "app/main_dialog.h"
#include "core/program_state.h"
#include "lib/ketrix/api/axis_parameters.h"
#include "lib/ketrix/simulator/simulator.h"
#include "lib/ketrix/testing/recording_fake.h"
#include "motion/jogging.h"
#include "motion/motion_library.h"
#include "platform/headless/headless.h"
#include "platform/messages.h"
#include "tests/support/jog_ready.h"

namespace {

void BM_JoystickMoveBothAxesOn(benchmark::State& state) {
    ResetProgramState();
    headless::Reset();
    KtxRecordingFake& fake = KtxRecordingFake::Instance();
    fake.Reset();
    fake.SetRecording(false);
    BindMotionLibrary(fake.Table());
    MakeJogReady(fake);
    SetScales(SpeedChoice::Fast);
    WORD x = 40000;
    for (auto _ : state) {
        x = static_cast<WORD>(x ^ 1);  // the service reports only changed positions
        benchmark::DoNotOptimize(
            MainDlgProc(nullptr, MM_DOZ1MOVE, 0, static_cast<LPARAM>(MAKELONG(x, 20000))));
    }
    fake.SetRecording(true);
}
BENCHMARK(BM_JoystickMoveBothAxesOn);

// The same move on the simulator: controller 0 open, both axes on in jog mode and seen on by a
// tick, the records as the defaults leave them. The driven clock stands still, so the simulator
// has no motion to work out between events: the figure is the event's, not the simulation's.
void BM_JoystickMoveSimulator(benchmark::State& state) {
    ResetProgramState();
    headless::Reset();
    KetrixSetConfigurationPath("/nonexistent/doz-bench/controllers.ini");
    BindEmbeddedLibraries();
    MakeJogReady(KtxRecordingFake::Instance());  // the records; the status words come below
    const std::int16_t h = gState.hController = KtxOpen(0, 2, "");
    for (std::int16_t axis = 1; axis <= 2; ++axis) {
        KtxSetOperatingMode(h, axis, 0, MODE_JOG);
        KtxEnableAxis(h, axis, 1);
    }
    gState.xStatus = KtxGetStatus(h, 1);
    gState.yStatus = KtxGetStatus(h, 2);
    SetScales(SpeedChoice::Fast);
    WORD x = 40000;
    // The first move must set axis 1 going, or the loop would time a move that sends nothing.
    MainDlgProc(nullptr, MM_DOZ1MOVE, 0, static_cast<LPARAM>(MAKELONG(x, 20000)));
    double before = 0.0, after = 0.0;
    KtxGetPosition(h, 1, &before);
    headless::SetNow(headless::Now() + 100);
    KtxGetPosition(h, 1, &after);
    if (after <= before) state.SkipWithError("a deflected stick did not set axis 1 going");
    for (auto _ : state) {
        x = static_cast<WORD>(x ^ 1);
        benchmark::DoNotOptimize(
            MainDlgProc(nullptr, MM_DOZ1MOVE, 0, static_cast<LPARAM>(MAKELONG(x, 20000))));
    }
    KtxClose(h);
}
BENCHMARK(BM_JoystickMoveSimulator);

}  // namespace

BENCHMARK_MAIN();
