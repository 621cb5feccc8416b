#include "lib/ketrix/simulator/axis_model.h"

#include <algorithm>
#include <cmath>

#include "lib/ketrix/api/axis_parameters.h"

namespace ketrix {

namespace {

constexpr double kStep = 0.001;  // seconds per sub-step

// Velocities come and go in counts per minute, as many controllers take them (accelerations in
// counts per second squared); the profile itself runs in counts per second.
constexpr double kSecondsPerMinute = 60.0;

double PerSecond(double perMinute) {
    return perMinute / kSecondsPerMinute;
}

double LagFactor(double lagMs) {
    return lagMs <= 0.0 ? 1.0 : 1.0 - std::exp(-1.0 / lagMs);
}

}  // namespace

double Axis::CommandVelocity() const {
    return velocity_ * kSecondsPerMinute;
}

bool ValidParameters(const KtxAxisParameters& p) {
    return KetrixValidAxisParameters(&p) != 0;
}

Axis::Axis(const KtxAxisParameters& parameters) {
    SetParameters(parameters);
    programmed_ = params_.maxVelocity / 2.0;
}

void Axis::SetParameters(const KtxAxisParameters& parameters) {
    params_ = parameters;
    lagFactor_ = LagFactor(params_.servoLagMs);
    programmed_ = std::min(programmed_, params_.maxVelocity);
    const double top = PerSecond(params_.maxVelocity);
    jogVelocity_ = std::clamp(jogVelocity_, -top, top);
    moveSpeed_ = std::min(moveSpeed_, top);
}

void Axis::SetProgrammedVelocity(double velocity) {
    programmed_ = std::min(velocity, params_.maxVelocity);
}

void Axis::SetMode(std::int16_t mode) {
    // Whatever ran in the old mode comes to rest; the new mode starts from there.
    if (mode != mode_ && profile_ != Profile::Idle) profile_ = Profile::Stopping;
    mode_ = mode;
}

void Axis::Go() {
    if (!enabled_) return;
    jogVelocity_ = PerSecond(direction_ == KTX_DIR_REVERSE ? -programmed_ : programmed_);
    profile_ = (jogVelocity_ == 0.0 && velocity_ == 0.0) ? Profile::Idle : Profile::Jog;
}

void Axis::MoveTo(double target) {
    if (!enabled_) return;
    target_ = target;
    moveSpeed_ = PerSecond(programmed_);
    profile_ = Profile::Point;
}

void Axis::Halt() {
    if (profile_ != Profile::Idle) profile_ = Profile::Stopping;
    jogVelocity_ = 0.0;
}

void Axis::Enable() {
    if (enabled_) return;
    enabled_ = true;
    faulted_ = false;
    command_ = actual_;
}

void Axis::Disable() {
    enabled_ = false;
    Abort();
}

void Axis::Abort() {
    profile_ = Profile::Idle;
    velocity_ = 0.0;
    jogVelocity_ = 0.0;
    command_ = actual_;
}

void Axis::Redefine(double position) {
    // A point move keeps the travel it had left; command and actual both become the new value,
    // whatever their distance was, so the redefinition alone never moves or faults the axis.
    if (profile_ == Profile::Point) target_ += position - command_;
    command_ = position;
    actual_ = position;
}

std::uint32_t Axis::Status() const {
    std::uint32_t s = mode_ == KTX_MODE_JOG ? kStatusJogMode : kStatusPointMode;
    if (enabled_) s |= kStatusEnabled;
    if (profile_ != Profile::Idle) s |= kStatusMoving;
    if (profile_ == Profile::Idle && std::fabs(FollowingError()) <= params_.settleWindow)
        s |= kStatusAtTarget;
    if (faulted_) s |= kStatusFault;
    if (command_ <= params_.softLimitLow) s |= kStatusLowLimit;
    if (command_ >= params_.softLimitHigh) s |= kStatusHighLimit;
    return s;
}

void Axis::Advance(std::uint32_t steps) {
    while (steps > 0 && !Quiet()) {
        const double errorBefore = command_ - actual_;
        Step();
        --steps;
        if (steps > 0) steps -= Cruise(steps, errorBefore);
    }
}

std::uint32_t Axis::Cruise(std::uint32_t steps, double errorBefore) {
    // Only a move at constant speed whose following error has settled (or, frozen, grows by the
    // same amount each step) is advanced in one go; ramps, braking and the lag's transient are
    // stepped.
    const bool jog = profile_ == Profile::Jog && velocity_ == jogVelocity_;
    const bool point = profile_ == Profile::Point && std::fabs(velocity_) == moveSpeed_;
    if ((!jog && !point) || velocity_ == 0.0) return 0;
    const double error = command_ - actual_;
    // Settled: what is left of the transient is below the rounding of the positions themselves.
    const double settled = 1e-9 * std::max(1.0, std::fabs(error)) + 1e-15 * std::fabs(command_);
    if (!frozen_ && std::fabs(error - errorBefore) > settled) return 0;

    const double travel = std::fabs(velocity_) * kStep;  // per step
    // Room before anything changes, in steps, keeping two steps in hand so that the stepped
    // profile meets the limit, the braking point or the fault itself.
    const double limit = velocity_ > 0.0 ? params_.softLimitHigh : params_.softLimitLow;
    double room = std::fabs(limit - command_);
    if (point) {
        const double braking = velocity_ * velocity_ / (2.0 * params_.deceleration);
        room = std::min(room, std::fabs(target_ - command_) - braking);
    }
    if (frozen_ && enabled_ && params_.followingErrorLimit > 0.0)
        room = std::min(room, params_.followingErrorLimit - std::fabs(error + errorOffset_));
    const double whole = std::floor(room / travel) - 2.0;
    if (!(whole >= 1.0)) return 0;
    const auto jump = static_cast<std::uint32_t>(std::min(whole, static_cast<double>(steps)));

    const double distance = velocity_ * kStep * jump;
    command_ += distance;
    if (!frozen_) actual_ = command_ - error;
    return jump;
}

bool Axis::Quiet() const {
    // At rest and converged, the only change left would be a fault from the injected offset.
    const bool wouldFault = enabled_ && params_.followingErrorLimit > 0.0 &&
                            std::fabs(errorOffset_) > params_.followingErrorLimit;
    return profile_ == Profile::Idle && actual_ == command_ && !wouldFault;
}

double Axis::Ramp(double from, double to) const {
    if (from == to) return to;
    const bool slowing = (from > 0.0 && to < from) || (from < 0.0 && to > from);
    const double change = (slowing ? params_.deceleration : params_.acceleration) * kStep;
    return to > from ? std::min(to, from + change) : std::max(to, from - change);
}

void Axis::Step() {
    if (profile_ != Profile::Idle) {
        const double v0 = velocity_;
        double v1 = 0.0;
        double next = command_;
        if (profile_ == Profile::Point) {
            // Aim at the fastest speed v1 from which the axis still stops at the target: this
            // step's travel (v0 + v1) / 2 * dt plus the stopping distance v1^2 / 2d must fit in
            // what remains. Solving that step by step, rather than the continuous sqrt(2 d x),
            // keeps the discrete profile from arriving late on its braking curve.
            const double remaining = target_ - command_;
            const double towards = std::copysign(1.0, remaining) * v0;
            const double half = params_.deceleration * kStep / 2.0;
            const double room =
                2.0 * params_.deceleration * (std::fabs(remaining) - towards * kStep / 2.0);
            const double reachable = room > 0.0 ? std::sqrt(half * half + room) - half : 0.0;
            const double aim = std::copysign(std::min(moveSpeed_, reachable), remaining);
            v1 = Ramp(v0, aim);
            next = command_ + (v0 + v1) / 2.0 * kStep;
            if (remaining == 0.0 || (target_ - next) * remaining <= 0.0) {
                next = target_;
                v1 = 0.0;
                profile_ = Profile::Idle;
            }
        } else {
            const double aim = profile_ == Profile::Jog ? jogVelocity_ : 0.0;
            v1 = Ramp(v0, aim);
            next = command_ + (v0 + v1) / 2.0 * kStep;
            if (v1 == 0.0 && aim == 0.0) profile_ = Profile::Idle;
        }
        // Soft limits stop the axis where it meets them; moving back inside is allowed.
        if (next > params_.softLimitHigh && next > command_) {
            next = std::max(command_, params_.softLimitHigh);
            v1 = 0.0;
            profile_ = Profile::Idle;
        } else if (next < params_.softLimitLow && next < command_) {
            next = std::min(command_, params_.softLimitLow);
            v1 = 0.0;
            profile_ = Profile::Idle;
        }
        command_ = next;
        velocity_ = v1;
    }

    if (!frozen_) {
        actual_ += (command_ - actual_) * lagFactor_;
        // The lag only approaches the command; close the last rounding gap so the axis goes quiet.
        if (std::fabs(command_ - actual_) <= 1e-9 * std::max(1.0, std::fabs(command_)))
            actual_ = command_;
    }

    if (enabled_ && params_.followingErrorLimit > 0.0 &&
        std::fabs(FollowingError()) > params_.followingErrorLimit) {
        faulted_ = true;
        Disable();
    }
}

}  // namespace ketrix
