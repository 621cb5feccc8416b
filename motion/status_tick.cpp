#include "motion/status_tick.h"

#include <cmath>
#include <limits>

#include "core/display_kind.h"
#include "core/resource_ids.h"
#include "core/whole_number_text.h"
#include "motion/connection.h"
#include "motion/dialog_library.h"
#include "motion/jogging.h"
#include "motion/motion_library.h"
#include "motion/points.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace {

WPARAM LampState(std::uint32_t status) {
    if (KtxDecodeStatus(gState.hController, status, COND_ALERT) > 0) return LED_ALERT;
    if (KtxDecodeStatus(gState.hController, status, COND_ENABLED) > 0) return LED_ON;
    return LED_OFF;
}

bool AtTarget(std::uint32_t status) {
    return KtxDecodeStatus(gState.hController, status, COND_AT_TARGET) > 0;
}

constexpr DWORD kSlowProbePeriodMs = 1000;
constexpr const char* kTooSlowInTickText =
    "\n\nThe jogging axes were brought to rest. The display is updated again once the "
    "controller answers in time.";

// The reads a tick makes: both status words, both positions, and each readout's second quantity.
int TickReads() {
    int reads = 4;
    for (const AxisSettings* r : {&gState.xAxis, &gState.yAxis}) {
        if (r->display == DISPLAY_VELOCITY || r->display == DISPLAY_FOLLOWING_ERROR) ++reads;
    }
    return reads;
}

// Reads that took longer than the open check allows would hold the window, the joystick and a
// centred stick's rest for as long: the jogging axes are brought to rest and the operator told,
// once, and the tick reads nothing more until a probe answers in time.
void EnterTooSlow(HWND window) {
    gState.controllerTooSlow = true;
    gState.slowProbeAt = GetTickCount();
    RestJoggingAxes();
    const std::string text = std::string(kTooSlowText) + kTooSlowInTickText;
    MessageBoxA(window, text.c_str(), kTooSlowCaption, MB_ICONWARNING | MB_OK);
}

// One timed read a second while the controller is too slow; true once it answers in time.
bool ProbeAnswersInTime() {
    const DWORD now = GetTickCount();
    if (now - gState.slowProbeAt < kSlowProbePeriodMs) return false;
    KtxGetStatus(gState.hController, gState.xAxis.axis);
    gState.slowProbeAt = GetTickCount();
    if (gState.slowProbeAt - now > kReadLimitMs) return false;
    gState.controllerTooSlow = false;
    return true;
}

// A failed read's word is no status: stored, it would read as "off", and jogging would send
// nothing more to an axis still moving at its last speed, not even the rest of a centred stick.
// The word of the last good read stays until a read succeeds.
bool ReadStatus(const AxisSettings& record, std::uint32_t& status) {
    const std::uint32_t read = KtxGetStatus(gState.hController, record.axis);
    if (KtxCheckError(gState.hController) != 0) {
        NoteControllerSilent();
        return false;
    }
    status = read;
    return true;
}

}  // namespace

void PollTick(HWND window) {
    if (gState.busy != 0) return;
    if (gState.controllerTooSlow && !ProbeAnswersInTime()) return;

    const DWORD start = GetTickCount();
    if (!ReadStatus(gState.xAxis, gState.xStatus)) return;
    SendDlgItemMessageA(window, IDC_X_LED, BM_SETCHECK, LampState(gState.xStatus), 0);

    if (!ReadStatus(gState.yAxis, gState.yStatus)) return;
    SendDlgItemMessageA(window, IDC_Y_LED, BM_SETCHECK, LampState(gState.yStatus), 0);

    UpdateReadout(GetDlgItem(window, IDC_X_READOUT), gState.xAxis, gState.hController);
    UpdateReadout(GetDlgItem(window, IDC_Y_READOUT), gState.yAxis, gState.hController);
    if (GetTickCount() - start > static_cast<DWORD>(TickReads()) * kReadLimitMs) {
        EnterTooSlow(window);
        return;
    }
    UpdatePlot(gState.hPlotWnd, gState.xAxis, gState.yAxis);

    if (gState.running != 0 && AtTarget(gState.xStatus) && AtTarget(gState.yStatus)) {
        PlaybackStep(window);
    }
    NoteControllerAnswers();
}

void UpdateReadout(HWND readout, AxisSettings& record, std::int16_t handle) {
    // A read that fails may write nothing: the value in hand then stays, never an undefined one.
    double value = record.position;
    KtxGetPosition(handle, record.axis, &value);
    record.position = value;
    if (record.display == DISPLAY_VELOCITY) {
        KtxGetVelocity(handle, record.axis, &value);
    } else if (record.display == DISPLAY_FOLLOWING_ERROR) {
        KtxGetFollowingError(handle, record.axis, &value);
    }
    const std::string text = ReadoutText(value);
    SendMessageA(readout, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::int32_t PerMilleOfTravel(const AxisSettings& record) {
    const double fraction =
        (record.position - record.minTravel) / (record.maxTravel - record.minTravel) * 1000.0;
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(fraction)) return 0;
    // Compared before converting: a double outside the range has no defined conversion.
    if (fraction >= 2147483648.0) return kMax;
    if (fraction <= -2147483649.0) return kMin;
    return static_cast<std::int32_t>(fraction);
}

void UpdatePlot(HWND plotWindow, const AxisSettings& xRecord, const AxisSettings& yRecord) {
    const std::int32_t fx = PerMilleOfTravel(xRecord);
    const std::int32_t fy = PerMilleOfTravel(yRecord);
    // Each parameter carries the 32-bit pattern; the plot reads both back as signed.
    SendMessageA(plotWindow, WM_USER, static_cast<WPARAM>(fx), static_cast<LPARAM>(fy));
}

std::string ReadoutText(double value) {
    return WholeNumberText(value);
}
