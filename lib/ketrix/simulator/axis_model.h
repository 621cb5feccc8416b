// One simulated servo or stepper axis: a command profile (jog, point move, stop) advanced in
// 1 ms steps, velocities taken in counts per minute, an actual position that trails the command
// through a first-order lag, soft limits and a latched following-error fault.
#pragma once

#include <cstdint>

#include "lib/ketrix/api/axis_parameters.h"
#include "lib/ketrix/api/ketrix.h"

namespace ketrix {

// Status word bits; KtxDecodeStatus maps conditions onto them.
inline constexpr std::uint32_t kStatusEnabled = 1u << 0;
inline constexpr std::uint32_t kStatusMoving = 1u << 1;
inline constexpr std::uint32_t kStatusAtTarget = 1u << 2;
inline constexpr std::uint32_t kStatusFault = 1u << 3;
inline constexpr std::uint32_t kStatusLowLimit = 1u << 4;
inline constexpr std::uint32_t kStatusHighLimit = 1u << 5;
inline constexpr std::uint32_t kStatusJogMode = 1u << 6;
inline constexpr std::uint32_t kStatusPointMode = 1u << 7;

// True when every parameter is within +-KTX_POSITION_LIMIT (so finite) and in the range
// KtxAxisParameters states.
bool ValidParameters(const KtxAxisParameters& p);

class Axis {
  public:
    explicit Axis(const KtxAxisParameters& parameters);

    // Moves the axis on by `steps` ms. Ramps, braking and the lag's transient run in 1 ms steps;
    // a move at constant speed is advanced in one go up to where something changes (a soft
    // limit, the braking point, a fault), and a quiet axis not at all, so a long gap costs
    // little.
    void Advance(std::uint32_t steps);

    void SetParameters(const KtxAxisParameters& parameters);
    const KtxAxisParameters& Parameters() const { return params_; }

    // Commands. The caller has checked the mode and the values.
    void SetProgrammedVelocity(double velocity);
    void SetDirection(std::int16_t direction) { direction_ = direction; }
    void SetMode(std::int16_t mode);
    void Go();                       // jog: ramp towards direction x programmed velocity
    void MoveTo(double target);      // point: trapezoidal move at the programmed velocity
    void Halt();                     // ramp to rest at the deceleration limit
    void Enable();                   // clears a latched fault
    void Disable();                  // stops at once and holds the actual position
    void Abort();                    // stops at once; the enabled state stays
    void Redefine(double position);  // command and actual position become `position`
    void ClearFault() { faulted_ = false; }

    // Fault injection.
    void SetFrozen(bool frozen) { frozen_ = frozen; }
    void SetFollowingErrorOffset(double offset) { errorOffset_ = offset; }

    std::uint32_t Status() const;
    double ActualPosition() const { return actual_; }
    double CommandPosition() const { return command_; }
    // Velocities in counts per minute, as they are commanded.
    double CommandVelocity() const;
    double ProgrammedVelocity() const { return programmed_; }
    double FollowingError() const { return command_ - actual_ + errorOffset_; }
    bool Enabled() const { return enabled_; }
    bool Faulted() const { return faulted_; }
    bool Moving() const { return profile_ != Profile::Idle; }
    std::int16_t Mode() const { return mode_; }
    std::int16_t Direction() const { return direction_; }

  private:
    enum class Profile { Idle, Jog, Point, Stopping };

    void Step();
    // Advances up to `steps` ms of constant-speed motion at once; returns how many it took.
    std::uint32_t Cruise(std::uint32_t steps, double errorBefore);
    double Ramp(double from, double to) const;
    bool Quiet() const;

    KtxAxisParameters params_;
    double lagFactor_ = 1.0;  // share of the remaining error the motor closes per step

    Profile profile_ = Profile::Idle;
    double command_ = 0.0;
    double actual_ = 0.0;
    double velocity_ = 0.0;     // signed command velocity of the profile, counts per second
    double programmed_ = 0.0;   // counts per minute, as commanded
    double jogVelocity_ = 0.0;  // signed jog target, counts per second
    double target_ = 0.0;
    double moveSpeed_ = 0.0;  // counts per second
    std::int16_t direction_ = KTX_DIR_FORWARD;
    std::int16_t mode_ = KTX_MODE_POINT;
    bool enabled_ = false;
    bool faulted_ = false;
    bool frozen_ = false;
    double errorOffset_ = 0.0;
};

}  // namespace ketrix
