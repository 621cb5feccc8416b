#include "settings/calibration.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/joystick.h"
#include "platform/message_box.h"
#include "platform/messages.h"

namespace {

struct Reading {
    std::int64_t x;
    std::int64_t y;
};

template <typename Field>
Field Saturated(std::int64_t value) {
    return static_cast<Field>(std::clamp<std::int64_t>(value, std::numeric_limits<Field>::min(),
                                                       std::numeric_limits<Field>::max()));
}

// One axis from its two centre and two corner readings. The readings are at most 32-bit
// unsigned, so 64-bit arithmetic cannot overflow; C++ integer division truncates toward zero.
void Compute(std::int64_t centre1, std::int64_t upperLeft, std::int64_t lowerRight,
             std::int64_t centre2, std::int32_t& zero, std::int32_t& range,
             std::int16_t& deadBand) {
    const std::int64_t wholeRange = std::llabs(lowerRight - upperLeft) / 2;
    range = Saturated<std::int32_t>(wholeRange);
    zero = Saturated<std::int32_t>((centre1 + centre2) / 2);
    deadBand = Saturated<std::int16_t>(range / 16);
}

// The rest zone around the zero must lie strictly inside the corners' span.
bool CentreWellInside(std::int64_t upperLeft, std::int64_t lowerRight, const AxisSettings& r) {
    const std::int64_t low = std::min(upperLeft, lowerRight);
    const std::int64_t high = std::max(upperLeft, lowerRight);
    return std::int64_t{r.zero} - r.deadBand > low && std::int64_t{r.zero} + r.deadBand < high;
}

// Halves the reported span as an unsigned 32-bit difference; the sum and the store into the
// signed field wrap, as unsigned 32-bit arithmetic does, for limits no driver reports.
void FromLimits(UINT minimum, UINT maximum, AxisSettings& record) {
    const std::uint32_t range = (std::uint32_t{maximum} - std::uint32_t{minimum}) >> 1;
    record.range = static_cast<std::int32_t>(range);
    record.zero = static_cast<std::int32_t>(std::uint32_t{minimum} + range);
}

}  // namespace

std::int16_t CalibrateJoystick(HWND window, AxisSettings& xRecord, AxisSettings& yRecord) {
    Reading readings[4] = {};
    for (int step = 0; step < 4; ++step) {
        if (MessageBoxA(window, kCalibrationPrompts[step], kCalibrationCaption,
                        MB_OKCANCEL | MB_ICONINFORMATION) == IDCANCEL) {
            return 0;
        }
        JOYINFO info{};
        if (dozGetPos(JOYSTICKID1, &info) != JOYERR_NOERROR) {
            // A failed read delivers no position; calibrating from it would drive the axes
            // from a made-up centre.
            MessageBoxA(window, kCalibrationReadFailed, kCalibrationCaption,
                        MB_OK | MB_ICONWARNING);
            return 0;
        }
        readings[step] = {info.wXpos, info.wYpos};
    }

    const Reading& c1 = readings[0];
    const Reading& ul = readings[1];
    const Reading& lr = readings[2];
    const Reading& c2 = readings[3];
    AxisSettings x = xRecord, y = yRecord;
    Compute(c1.x, ul.x, lr.x, c2.x, x.zero, x.range, x.deadBand);
    Compute(c1.y, ul.y, lr.y, c2.y, y.zero, y.range, y.deadBand);
    if (!CentreWellInside(ul.x, lr.x, x) || !CentreWellInside(ul.y, lr.y, y)) {
        MessageBoxA(window, kCalibrationRefused, kCalibrationCaption, MB_OK | MB_ICONWARNING);
        return 0;
    }
    // Both records change together, with nothing in between that could look at them.
    xRecord = x;
    yRecord = y;
    return 1;
}

void RangeFromCapabilities(AxisSettings& xRecord, AxisSettings& yRecord) {
    JOYCAPSA caps{};
    if (dozGetDevCapsA(JOYSTICKID1, &caps, sizeof caps) != JOYERR_NOERROR) {
        // The file's defaults (zero 0, range 32768) would make a centred stick a deflection:
        // the limits of a typical stick put its rest at rest.
        caps.wXmin = caps.wYmin = 0;
        caps.wXmax = caps.wYmax = 65535;
    }
    FromLimits(caps.wXmin, caps.wXmax, xRecord);
    FromLimits(caps.wYmin, caps.wYmax, yRecord);
}
