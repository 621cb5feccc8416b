#include "motion/jogging.h"

#include <cmath>

#include "motion/motion_library.h"
#include "platform/joystick.h"

namespace {

// A dead band below 0 (the file's 16-bit field holds 32768 to 65535 that way) would leave no
// centre zone and jog a stick at rest: it counts as 0.
std::int64_t EffectiveDeadBand(const AxisSettings& record) {
    return record.deadBand < 0 ? 0 : record.deadBand;
}

}  // namespace

double JoystickOffset(std::uint16_t reading, const AxisSettings& record) {
    // Wide enough that a zero near either end of the 32-bit range cannot wrap the offset round to
    // the opposite direction.
    std::int64_t offset = std::int64_t{reading} - record.zero;
    const std::int64_t deadBand = EffectiveDeadBand(record);
    if (-deadBand < offset && offset < deadBand) {
        offset = 0;
    } else if (offset >= 0) {
        offset -= deadBand;
    } else {
        offset += deadBand;
    }
    // Negating the whole number keeps a centred, flipped stick at +0.0.
    if (record.flip != 0) offset = -offset;
    return static_cast<double>(offset);
}

namespace {

double Scale(const AxisSettings& record, SpeedChoice choice) {
    const double speed = choice == SpeedChoice::Fast ? record.fastSpeed : record.slowSpeed;
    // The true difference, in 64 bits: a 32-bit subtraction would overflow for ranges near the
    // ends of what a settings file can hold, and a wrapped result would reverse the stick.
    const std::int64_t divisor = std::int64_t{record.range} - EffectiveDeadBand(record);
    if (divisor == 0) return 0.0;
    const double scale = speed / static_cast<double>(divisor);
    return std::isfinite(scale) ? scale : 0.0;
}

}  // namespace

void SetScales(SpeedChoice choice) {
    gState.xScale = Scale(gState.xAxis, choice);
    gState.yScale = Scale(gState.yAxis, choice);
}

namespace {

// Whether jog commands go to the axis: it was on at the last tick and no playback runs.
bool Jogs(std::uint32_t status) {
    if (KtxDecodeStatus(gState.hController, status, COND_ENABLED) <= 0) return false;
    return gState.running == 0;
}

void SendJog(const AxisSettings& record, double v) {
    const std::int16_t direction = v >= 0.0 ? DIR_FORWARD : DIR_REVERSE;
    KtxSetDirection(gState.hController, record.axis, direction);
    KtxSetVelocity(gState.hController, record.axis, std::fabs(v));
    KtxGo(gState.hController, record.axis);
}

void Jog(const AxisSettings& record, double scale, std::uint32_t status, std::uint16_t reading) {
    if (!Jogs(status)) return;
    double v = JoystickOffset(reading, record) * scale;
    // Never hand the controller an endless or undefined speed: such a command means rest.
    if (!std::isfinite(v)) v = 0.0;
    SendJog(record, v);
}

}  // namespace

void JogAxis(const AxisSettings& record, double scale, std::uint32_t status,
             std::uint16_t reading) {
    gState.stickMovedSinceCatchUp = true;
    Jog(record, scale, status, reading);
}

void JogFromStick() {
    JOYINFO info{};
    if (dozGetPos(JOYSTICKID1, &info) != JOYERR_NOERROR) return;
    Jog(gState.xAxis, gState.xScale, gState.xStatus, static_cast<std::uint16_t>(info.wXpos));
    Jog(gState.yAxis, gState.yScale, gState.yStatus, static_cast<std::uint16_t>(info.wYpos));
}

// Commands sent while the controller did not answer are lost: after such a spell an axis whose
// stick has come back to its centre is brought to rest once more. Never a start: an axis does
// not set off by itself once the operator has answered an error.
void NoteControllerSilent() {
    gState.controllerWasSilent = true;
}

void NoteControllerAnswers() {
    if (!gState.controllerWasSilent) return;
    gState.controllerWasSilent = false;
    if (!gState.stickMovedSinceCatchUp) return;
    gState.stickMovedSinceCatchUp = false;
    JOYINFO info{};
    if (dozGetPos(JOYSTICKID1, &info) != JOYERR_NOERROR) return;
    const auto restIfCentred = [](const AxisSettings& record, std::uint32_t status, UINT reading) {
        if (JoystickOffset(static_cast<std::uint16_t>(reading), record) != 0.0) return;
        if (Jogs(status)) SendJog(record, 0.0);
    };
    restIfCentred(gState.xAxis, gState.xStatus, info.wXpos);
    restIfCentred(gState.yAxis, gState.yStatus, info.wYpos);
}

void RestJoggingAxes() {
    if (Jogs(gState.xStatus)) SendJog(gState.xAxis, 0.0);
    if (Jogs(gState.yStatus)) SendJog(gState.yAxis, 0.0);
}

void AxisOn(const AxisSettings& record) {
    KtxEnableAxis(gState.hController, record.axis, 1);
}

void AxisOff(const AxisSettings& record) {
    KtxHaltAxis(gState.hController, record.axis);
    KtxEnableAxis(gState.hController, record.axis, 0);
}

void AxisZero(const AxisSettings& record) {
    const std::uint32_t status = KtxGetStatus(gState.hController, record.axis);
    KtxEnableAxis(gState.hController, record.axis, 0);
    KtxSetPosition(gState.hController, record.axis, 0.0);
    if (KtxDecodeStatus(gState.hController, status, COND_ENABLED) > 0) {
        KtxEnableAxis(gState.hController, record.axis, 1);
    }
}
