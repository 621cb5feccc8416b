// End-to-end jog latency on the real backend: from a change of an SDL virtual joystick to the
// KtxGo that follows it. The program runs from its own entry (WinMain) on the Qt backend,
// offscreen, with the embedded simulator bound as the program binds it and a thin layer on the
// bound table that notes the moment of each KtxGo. Once the main window is up, X is switched on
// and the stick's X axis is changed N times (1,000 by default), each change at a random moment
// after the previous change's KtxGo (0 to 54 ms later, so changes fall anywhere in the capture
// period), alternately left and right so the axis stays near home. Prints the median, the 90th
// and 99th percentiles and the worst, against the target: 99th percentile at most one capture
// period (55 ms) plus 2 ms. Exit status 0 when the target is met and every change got its KtxGo.
//
//   doz_jog_latency_qt [--changes N] [--seed S]
//
// Everything it writes (the settings file at the close) goes to a temporary folder of its own.
#include <SDL.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "app/library_binding.h"
#include "app/winmain.h"
#include "core/program_state.h"
#include "core/resource_ids.h"
#include "motion/motion_library.h"
#include "platform/messages.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/virtual_pad.h"
#include "platform/window.h"
#include "tests/support/test_folders.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kCapturePeriodMs = 55.0;
constexpr double kTargetP99Ms = kCapturePeriodMs + 2.0;
constexpr int kMissedAfterMs = 1000;  // a change with no KtxGo by then counts as missed

struct Run {
    int wanted = 1000;
    std::mt19937 random;
    VirtualJoystick* stick = nullptr;
    HWND window = nullptr;
    std::vector<double> latenciesMs;
    int missed = 0;
    int changes = 0;
    bool pending = false;  // a change waits for its KtxGo
    Clock::time_point changedAt;
    int direction = 1;
};
Run gRun;

const KtxApi* gInner = nullptr;
KtxApi gTimed{};

void ScheduleChange();

void Change() {
    std::uniform_int_distribution<int> size(12000, 16000);
    gRun.direction = -gRun.direction;
    gRun.stick->SetAxis(0, gRun.direction * size(gRun.random));
    gRun.changedAt = Clock::now();
    gRun.pending = true;
    const int change = ++gRun.changes;
    QTimer::singleShot(kMissedAfterMs, [change] {
        if (!gRun.pending || gRun.changes != change) return;
        gRun.pending = false;
        ++gRun.missed;
        ScheduleChange();
    });
}

void ScheduleChange() {
    if (gRun.changes >= gRun.wanted) {
        PostMessageA(gRun.window, WM_COMMAND, IDM_EXIT, 0);
        return;
    }
    std::uniform_int_distribution<int> delay(0, static_cast<int>(kCapturePeriodMs) - 1);
    QTimer::singleShot(delay(gRun.random), Qt::PreciseTimer, Change);
}

std::int16_t TimedGo(std::int16_t handle, std::int16_t axis) {
    if (gRun.pending && axis == gState.xAxis.axis) {
        const std::chrono::duration<double, std::milli> latency = Clock::now() - gRun.changedAt;
        gRun.latenciesMs.push_back(latency.count());
        gRun.pending = false;
        ScheduleChange();
    }
    return gInner->Go(handle, axis);
}

HWND MainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName().compare("MainDialog", Qt::CaseInsensitive) == 0) {
            if (HWND handle = dozqt::HandleOfWidget(w)) return handle;
        }
    }
    return nullptr;
}

// Once the main window shows with the controller open: X on, and the changes begin after a tick
// has seen it on.
void StartWhenUp() {
    auto* wait = new QTimer;
    QObject::connect(wait, &QTimer::timeout, [wait] {
        if (gRun.window == nullptr) {
            gRun.window = MainWindow();
            if (gRun.window == nullptr || gState.hController <= 0) {
                gRun.window = nullptr;
                return;
            }
            static_cast<QAbstractButton*>(dozqt::WidgetOf(GetDlgItem(gRun.window, IDC_X_ON)))
                ->click();
            return;
        }
        if (KtxDecodeStatus(gState.hController, gState.xStatus, COND_ENABLED) == 0) return;
        wait->deleteLater();
        ScheduleChange();
    });
    wait->start(10);
}

double Percentile(const std::vector<double>& sorted, double p) {
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::max<std::size_t>(rank, 1) - 1];
}

}  // namespace

int main(int argc, char** argv) {
    unsigned seed = std::random_device{}();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--changes") == 0 && i + 1 < argc) {
            gRun.wanted = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 0));
        } else {
            std::fprintf(stderr, "usage: %s [--changes N] [--seed S]\n", argv[0]);
            return 2;
        }
    }
    gRun.random.seed(seed);
    const TestFolders& folders = ProcessFolders();  // HOME and the XDG folders point there
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    dozqt::SetModulePath((folders.Program() / "doz").string());
    if (!dozqt::JoystickServiceWorks()) {
        std::fputs("SDL's joystick subsystem did not start\n", stderr);
        return 1;
    }
    VirtualJoystick stick;
    if (!stick.Attached() || SDL_NumJoysticks() != 1) {
        std::fputs("the virtual joystick must be the only joystick\n", stderr);
        return 1;
    }
    gRun.stick = &stick;

    BindEmbeddedLibraries();
    gInner = BoundMotionLibrary();
    gTimed = *gInner;
    gTimed.Go = TimedGo;
    BindMotionLibrary(&gTimed);

    std::printf("%d changes, seed %u, offscreen\n", gRun.wanted, seed);
    StartWhenUp();
    WinMain(GetModuleHandleA(nullptr), nullptr, "", SW_SHOWNORMAL);

    std::vector<double> sorted = gRun.latenciesMs;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) {
        std::puts("no change got its KtxGo");
        return 1;
    }
    const double p99 = Percentile(sorted, 0.99);
    std::printf(
        "change to KtxGo over %zu changes (%d missed): median %.2f ms, p90 %.2f ms, "
        "p99 %.2f ms, worst %.2f ms, best %.2f ms\n",
        sorted.size(), gRun.missed, Percentile(sorted, 0.5), Percentile(sorted, 0.9), p99,
        sorted.back(), sorted.front());
    const bool met =
        p99 <= kTargetP99Ms && gRun.missed == 0 && static_cast<int>(sorted.size()) == gRun.wanted;
    std::printf("target p99 <= %.0f ms: %s\n", kTargetP99Ms, met ? "met" : "MISSED");
    SDL_Quit();
    return met ? 0 : 1;
}
