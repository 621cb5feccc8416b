// The settings file on the real backend's file code, in a folder beside this program (local disk
// in a build tree): loading both axis records as start-up does, and the writes of an orderly close
// (both axis sections, then the window settings) as the close makes them from inside the main
// window. Target: the whole close's writes in under 5 ms. Times are wall-clock: the disk's flushes
// are the cost.
//   FirstRun        no file yet: every write changes the text, so each one writes, flushes and
//                   renames a temporary file (24 flushes)
//   NothingChanged  the file holds every value already: no write touches the disk
//   OneKeyChanged   one value differs from the file's: one flush
// and loading both axis records from the file as the close leaves it, and from the same file
// padded to just under the largest file read (1 MiB).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/program_state.h"
#include "lib/plondu/plondu.h"
#include "motion/dialog_library.h"
#include "platform/messages.h"
#include "platform/profile_text.h"
#include "platform/qt/qt_backend.h"
#include "platform/window.h"
#include "res/resources.h"
#include "settings/settings_file.h"

namespace {

namespace fs = std::filesystem;

void FillRecords() {
    for (AxisSettings* axis : {&gState.xAxis, &gState.yAxis}) {
        axis->zero = 32767;
        axis->range = 32767;
    }
}

void Close(HWND window) {
    SaveAxisSettings(gState.iniPath, "X Axis", gState.xAxis);
    SaveAxisSettings(gState.iniPath, "Y Axis", gState.yAxis);
    SaveWindowSettings(window);
}

enum class CloseCase { FirstRun, NothingChanged, OneKeyChanged };

struct Run {
    benchmark::State* state;
    CloseCase which;
};

// Runs the benchmark's loop inside the main window, where the close runs.
INT_PTR CloseProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    const Run& run = *reinterpret_cast<const Run*>(lParam);
    benchmark::State& state = *run.state;
    Close(window);  // the file as the first close leaves it
    for (auto _ : state) {
        if (run.which == CloseCase::FirstRun) {
            state.PauseTiming();
            fs::remove(gState.iniPath);
            state.ResumeTiming();
        } else if (run.which == CloseCase::OneKeyChanged) {
            gState.controllerId = static_cast<std::int16_t>(gState.controllerId ^ 1);
        }
        Close(window);
    }
    EndDialog(window, 0);
    return TRUE;
}

void BM_OrderlyCloseWrites(benchmark::State& state) {
    ResetProgramState();
    ComposeIniPath();
    fs::remove(gState.iniPath);
    LoadBothAxes(4);
    FillRecords();
    Run run{&state, static_cast<CloseCase>(state.range(0))};
    DialogBoxParamA(nullptr, "MainDialog", nullptr, CloseProc, reinterpret_cast<LPARAM>(&run));
}
BENCHMARK(BM_OrderlyCloseWrites)
    ->ArgName("case")
    ->Arg(static_cast<int>(CloseCase::FirstRun))
    ->Arg(static_cast<int>(CloseCase::NothingChanged))
    ->Arg(static_cast<int>(CloseCase::OneKeyChanged))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

INT_PTR FirstCloseProc(HWND window, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    Close(window);
    EndDialog(window, 0);
    return TRUE;
}

// large:1 pads the file with a comment line to just under the largest file read (1 MiB).
void BM_LoadBothAxes(benchmark::State& state) {
    ResetProgramState();
    ComposeIniPath();
    fs::remove(gState.iniPath);
    FillRecords();
    DialogBoxParamA(nullptr, "MainDialog", nullptr, FirstCloseProc, 0);
    if (state.range(0) != 0) {
        const auto size = fs::file_size(gState.iniPath);
        std::ofstream(gState.iniPath, std::ios::binary | std::ios::app)
            << ';' << std::string(profile_text::kMaxFileSize - size - 2, ' ') << '\n';
    }
    for (auto _ : state) {
        LoadBothAxes(4);
        benchmark::DoNotOptimize(gState.xAxis);
    }
}
BENCHMARK(BM_LoadBothAxes)
    ->ArgName("large")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The program file is taken to live in a fresh folder beside this one, so the settings file
    // is written there: on the build tree's disk, not a memory file system.
    std::string folder = (fs::canonical("/proc/self/exe").parent_path() / "settings-bench-XXXXXX");
    if (mkdtemp(folder.data()) == nullptr) return 1;
    dozqt::SetModulePath(folder + "/doz");
    RegisterProgramTemplates();
    BindDialogLibrary(PlonduLibrary());
    if (!PldInit()) return 1;
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    fs::remove_all(folder);
    return 0;
}
