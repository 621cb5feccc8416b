// One status tick (WM_TIMER) on the simulated controller, from the main window procedure to the
// lamps, readouts and plot: two status reads and checks, the lamp decodes, two position reads,
// two lamp messages, two readout texts and one plot message. Between ticks both axes are set to
// the other of two places, so every tick rewrites both readouts with new text and moves the
// marker (counted as marker_moves). The period is 55 ms; targets: headless under 20 us, the Qt
// backend offscreen with the repaints it causes under 1 ms. Setting the places is timed with the
// tick; BM_PollTickLoopAlone times that part alone.
//
// Built twice from this file: on the headless backend, and with DOZ_BENCH_QT on the Qt backend.
#include <benchmark/benchmark.h>

#include <functional>

#include "app/library_binding.h"
#include "app/main_dialog.h"
#include "core/program_state.h"
#include "core/resource_ids.h"
#include "lib/ketrix/api/axis_parameters.h"
#include "lib/ketrix/simulator/simulator.h"
#include "motion/dialog_library.h"
#include "motion/motion_library.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "platform/window_class.h"
#include "res/resources.h"
#include "ui/plot_window.h"

#ifdef DOZ_BENCH_QT
#include <QApplication>
#include <QTimer>

#include "platform/qt/qt_backend.h"
#else
#include "platform/headless/headless.h"
#endif

namespace {

std::function<void(HWND)> gBody;

INT_PTR BenchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
#ifdef DOZ_BENCH_QT
        // Inside the window's own loop, once it shows.
        QTimer::singleShot(0, [window] {
            gBody(window);
            EndDialog(window, 0);
        });
#endif
        return TRUE;
    }
    return message == WM_TIMER ? MainDlgProc(window, message, wParam, lParam) : FALSE;
}

#ifndef DOZ_BENCH_QT
// Runs the body inside the main window's loop, as the message loop would be.
class BodyDriver final : public headless::Driver {
  public:
    void RunDialog(HWND dialog, const char*) override {
        gBody(dialog);
        EndDialog(dialog, 0);
    }
    int AnswerMessageBox(HWND, const char*, const char*, UINT) override { return IDCANCEL; }
};
#endif

// The embedded simulator, controller 0 open, both axes on and in jog mode, and travel limits in
// which the two places below lie far apart on the plot.
void OpenJoggingController() {
    ResetProgramState();
    KetrixSetConfigurationPath("/nonexistent/doz-bench/controllers.ini");
    BindEmbeddedLibraries();
    PldInit();
    const std::int16_t h = KtxOpen(0, 2, "");
    gState.hController = h;
    for (std::int16_t axis = 1; axis <= 2; ++axis) {
        KtxSetOperatingMode(h, axis, 0, MODE_JOG);
        KtxEnableAxis(h, axis, 1);
    }
    gState.xAxis.axis = 1;
    gState.yAxis.axis = 2;
    for (AxisSettings* a : {&gState.xAxis, &gState.yAxis}) {
        a->minTravel = -10000.0;
        a->maxTravel = 10000.0;
    }
}

void BM_PollTick(benchmark::State& state) {
    OpenJoggingController();
#ifndef DOZ_BENCH_QT
    headless::Reset();
    BodyDriver driver;
    headless::SetDriver(&driver);
    PldInit();
#endif
    gBody = [&state](HWND window) {
        HWND plot = gState.hPlotWnd = CreatePlotWindow(window);
        std::int64_t moves = 0;
        LONG drawn = GetWindowLongA(plot, kDrawnXOffset);
        double place = 2500.0;
        for (auto _ : state) {
            place = -place;
            KtxSetPosition(gState.hController, 1, place);
            KtxSetPosition(gState.hController, 2, place);
#ifdef DOZ_BENCH_QT
            // The tick as the timer delivers it, then the repaints it asked for.
            MainDlgProc(window, WM_TIMER, POLL_TIMER_ID, 0);
            QApplication::processEvents();
#else
            // 55 ms of the driven clock, as between real ticks, and the paints asked for.
            headless::SetNow(headless::Now() + 55);
            MainDlgProc(window, WM_TIMER, POLL_TIMER_ID, 0);
            headless::PaintPending();
#endif
            const LONG now = GetWindowLongA(plot, kDrawnXOffset);
            moves += now != drawn ? 1 : 0;
            drawn = now;
        }
        state.counters["marker_moves"] =
            benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kAvgIterations);
    };
    DialogBoxParamA(GetModuleHandleA(nullptr), "MainDialog", nullptr, BenchProc, 0);
#ifndef DOZ_BENCH_QT
    headless::SetDriver(nullptr);
#endif
    KtxClose(gState.hController);
}
BENCHMARK(BM_PollTick)->Unit(benchmark::kMicrosecond);

#ifndef DOZ_BENCH_QT
// What BM_PollTick's loop does besides the tick (setting both places and moving the driven
// clock on), so that the tick's own cost is the difference.
void BM_PollTickLoopAlone(benchmark::State& state) {
    OpenJoggingController();
    headless::Reset();
    double place = 2500.0;
    for (auto _ : state) {
        place = -place;
        KtxSetPosition(gState.hController, 1, place);
        KtxSetPosition(gState.hController, 2, place);
        headless::SetNow(headless::Now() + 55);
    }
    KtxClose(gState.hController);
}
BENCHMARK(BM_PollTickLoopAlone)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef DOZ_BENCH_QT
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#endif
    RegisterProgramTemplates();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
