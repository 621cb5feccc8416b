// One joystick move with both axes on: from the main window procedure to the library calls it
// makes (two status decodes, then direction, velocity and go per axis). The capture period is
// 55 ms; the event must cost far less (target: under 20 us).
#include <benchmark/benchmark.h>

#include "app/main_dialog.h"
#include "app/program_state.h"
#include "lib/ketrix/recording_fake.h"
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

}  // namespace

BENCHMARK_MAIN();
