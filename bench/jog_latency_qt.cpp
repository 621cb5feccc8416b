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
// With --linuxcnc it jogs LinuxCNC's XY simulation instead (started as the driver's tests start
// it, declared as controller 0) and measures from the change to the machine's position starting
// to move, read on a connection of its own: the stick goes from its centre to a deflection (left
// and right in turn) at a random moment once the machine has stood still for 150 ms, and back to
// the centre once it moves. Target: 99th percentile at most one capture period plus 20 ms; 200
// changes by default.
//
//   doz_jog_latency_qt [--linuxcnc] [--changes N] [--seed S]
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
#include <fstream>
#include <random>
#include <vector>

#include "app/library_binding.h"
#include "app/winmain.h"
#include "core/program_state.h"
#include "core/resource_ids.h"
#include "lib/ketrix/dispatch/motion_library.h"
#include "motion/motion_library.h"
#include "platform/messages.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/virtual_pad.h"
#include "platform/window.h"
#include "tests/linuxcnc/linuxcnc_sim.h"
#include "tests/support/test_folders.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kCapturePeriodMs = 55.0;
constexpr double kTargetP99Ms = kCapturePeriodMs + 2.0;
// On a machine the jog command still has to pass LinuxCNC's task and motion.
constexpr double kMachineTargetP99Ms = kCapturePeriodMs + 20.0;
constexpr int kMissedAfterMs = 1000;  // a change with no KtxGo (or motion) by then is missed
constexpr auto kMachineAtRest = std::chrono::milliseconds(150);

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

// --linuxcnc: the machine's X position, read over and over on a connection of its own. It is
// read from the program's own thread, between the program's calls: linuxcncrsh can misread the
// words of two clients' commands that cross.
struct Observer {
    ketrix::linuxcnc::RshConnection connection;
    bool failed = false;
    double position = 0.0;
    Clock::time_point movedAt;  // when a reading last differed from the one before
    bool armed = false;         // a change waits for the machine to move
    double restPosition = 0.0;
    double latencyMs = -1.0;  // of the armed change, once seen

    void Read() {
        const auto r = connection.Get("abs_act_pos 0", 1, 2000);
        const auto came = Clock::now();
        if (r.kind != ketrix::linuxcnc::ReplyKind::Ok) {
            failed = true;
            return;
        }
        const double p = std::strtod(r.text.c_str(), nullptr);
        if (p != position) movedAt = came;
        position = p;
        if (armed && p != restPosition) {
            latencyMs = std::chrono::duration<double, std::milli>(came - gRun.changedAt).count();
            armed = false;
        }
    }
};
Observer* gObserver = nullptr;

const KtxApi* gInner = nullptr;
KtxApi gTimed{};

void ScheduleChange();

// A deflection of about 40 % to the other side than the last.
int NextDeflection() {
    std::uniform_int_distribution<int> size(12000, 16000);
    gRun.direction = -gRun.direction;
    return gRun.direction * size(gRun.random);
}

void Change() {
    gRun.stick->SetAxis(0, NextDeflection());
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

// --linuxcnc: once the machine stands still, a change from the centre at a random moment; back
// to the centre once the machine moves (or the change is missed).
void WatchTheMachine() {
    auto* step = new QTimer;
    enum class Phase { Settling, Waiting, Pending };
    static Phase phase = Phase::Settling;
    QObject::connect(step, &QTimer::timeout, [step] {
        Observer& o = *gObserver;
        o.Read();
        const auto now = Clock::now();
        if (o.failed || (phase == Phase::Settling && gRun.changes >= gRun.wanted)) {
            if (o.failed) std::puts("the machine stopped answering");
            step->deleteLater();
            PostMessageA(gRun.window, WM_COMMAND, IDM_EXIT, 0);
            return;
        }
        if (phase == Phase::Settling && now - o.movedAt >= kMachineAtRest) {
            phase = Phase::Waiting;
            std::uniform_int_distribution<int> delay(0, static_cast<int>(kCapturePeriodMs) - 1);
            QTimer::singleShot(delay(gRun.random), Qt::PreciseTimer, [] {
                gObserver->armed = true;
                gObserver->restPosition = gObserver->position;
                gObserver->latencyMs = -1.0;
                gRun.changedAt = Clock::now();
                gRun.stick->SetAxis(0, NextDeflection());
                ++gRun.changes;
                phase = Phase::Pending;
            });
        } else if (phase == Phase::Pending) {
            if (o.latencyMs >= 0.0) {
                gRun.latenciesMs.push_back(o.latencyMs);
            } else if (now - gRun.changedAt >= std::chrono::milliseconds(kMissedAfterMs)) {
                o.armed = false;
                ++gRun.missed;
            } else {
                return;
            }
            gRun.stick->SetAxis(0, 0);
            phase = Phase::Settling;
        }
    });
    // As often as the timer can: each read is a tenth of a millisecond or so.
    step->setTimerType(Qt::PreciseTimer);
    step->start(1);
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
        if (gObserver) {
            WatchTheMachine();
        } else {
            ScheduleChange();
        }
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
    bool onMachine = false;
    int changes = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--changes") == 0 && i + 1 < argc) {
            changes = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 0));
        } else if (std::strcmp(argv[i], "--linuxcnc") == 0) {
            onMachine = true;
        } else {
            std::fprintf(stderr, "usage: %s [--linuxcnc] [--changes N] [--seed S]\n", argv[0]);
            return 2;
        }
    }
    gRun.wanted = changes > 0 ? changes : onMachine ? 200 : 1000;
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

    linuxcnc_test::SimInstance sim;
    Observer observer;
    if (onMachine) {
        std::string why;
        if (!linuxcnc_test::SimInstance::Available(why)) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return 1;
        }
        // Started, out of e-stop, homed and at the origin.
        if (const std::string error = sim.Reset(); !error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        // The XY simulation as controller 0, the one the program opens with no settings, in
        // millimetres with 0.001 mm a count.
        const auto controllers = folders.Program() / "controllers.ini";
        std::ofstream(controllers)
            << "[controller 0]\ndriver = linuxcnc\nport = " << linuxcnc_test::kPort
            << "\npassword = " << linuxcnc_test::kEnablePassword
            << "\naxis_names = X Y\nunits_per_count = 0.001\nmax_velocity = 3000000\n"
               "soft_limit_low = -30000\nsoft_limit_high = 30000\n";
        KetrixSetConfigurationPath(controllers.c_str());
        if (observer.connection.Open("127.0.0.1", linuxcnc_test::kPort,
                                     linuxcnc_test::kConnectPassword,
                                     2000) != ketrix::linuxcnc::ReplyKind::Ok) {
            std::fputs("no connection to the machine\n", stderr);
            return 1;
        }
        gObserver = &observer;
    }

    BindEmbeddedLibraries();
    gInner = BoundMotionLibrary();
    gTimed = *gInner;
    gTimed.Go = TimedGo;
    BindMotionLibrary(&gTimed);

    std::printf("%d changes, seed %u, offscreen%s\n", gRun.wanted, seed,
                onMachine ? ", on LinuxCNC's XY simulation" : "");
    StartWhenUp();
    char commandLine[] = "";
    WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL);
    if (onMachine) sim.Stop();

    std::vector<double> sorted = gRun.latenciesMs;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) {
        std::puts(onMachine ? "no change moved the machine" : "no change got its KtxGo");
        return 1;
    }
    const double p99 = Percentile(sorted, 0.99);
    std::printf(
        "change to %s over %zu changes (%d missed): median %.2f ms, p90 %.2f ms, "
        "p99 %.2f ms, worst %.2f ms, best %.2f ms\n",
        onMachine ? "the machine moving" : "KtxGo", sorted.size(), gRun.missed,
        Percentile(sorted, 0.5), Percentile(sorted, 0.9), p99, sorted.back(), sorted.front());
    const double target = onMachine ? kMachineTargetP99Ms : kTargetP99Ms;
    const bool met =
        p99 <= target && gRun.missed == 0 && static_cast<int>(sorted.size()) == gRun.wanted;
    std::printf("target p99 <= %.0f ms: %s\n", target, met ? "met" : "MISSED");
    SDL_Quit();
    return met ? 0 : 1;
}
