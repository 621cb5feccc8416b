#include "motion/status_tick.h"

#include <cmath>
#include <limits>

#include "core/display_kind.h"
#include "core/resource_ids.h"
#include "core/whole_number_text.h"
#include "motion/dialog_library.h"
#include "motion/jogging.h"
#include "motion/motion_library.h"
#include "motion/points.h"
#include "platform/messages.h"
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

    if (!ReadStatus(gState.xAxis, gState.xStatus)) return;
    SendDlgItemMessageA(window, IDC_X_LED, BM_SETCHECK, LampState(gState.xStatus), 0);

    if (!ReadStatus(gState.yAxis, gState.yStatus)) return;
    SendDlgItemMessageA(window, IDC_Y_LED, BM_SETCHECK, LampState(gState.yStatus), 0);

    UpdateReadout(GetDlgItem(window, IDC_X_READOUT), gState.xAxis, gState.hController);
    UpdateReadout(GetDlgItem(window, IDC_Y_READOUT), gState.yAxis, gState.hController);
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
