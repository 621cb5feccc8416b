// One LinuxCNC machine behind the motion library's operations, over linuxcncrsh.
//
// What it promises beyond the library's contract (docs/linuxcnc.md):
// - never a burst: each command waits for its reply, and a jog goes out only when the axis's
//   speed changes, at most one per axis in kMinJogGapMs (a newer speed waits for the next call
//   after that; a stop goes at once), and a refused jog is not sent again by itself;
// - every reply is awaited at most kReplyBoundMs; a missing, garbled or closed reply fails the
//   call with KTX_ERR_NO_RESPONSE, is reported once, and after the stops of what this client set
//   moving (sent unanswered, for a server that is only slow) nothing more is sent until the next
//   Open;
// - an axis commanded to move whose position stands still for kWatchdogMs while not at a limit
//   is stopped (jog stop, then e-stop), faulted and reported;
// - the machine's e-stop, a joint fault or another client taking control is reported once
//   (KTX_ERR_MACHINE, with the machine's message for KtxErrorText) and never undone by the
//   driver; the operator switches the axes on again (after another client took control, opens
//   the controller again);
// - the configured soft limits (in controller units) hold jogs: a jog outward at or beyond one
//   is stopped and refused.
// Positions, velocities and limits are in controller units (counts), velocities per minute; the
// machine's units are counts times unitsPerCount.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lib/ketrix/api/axis_parameters.h"
#include "lib/ketrix/api/ketrix.h"
#include "lib/ketrix/api/operations.h"
#include "lib/ketrix/config/controllers_file.h"
#include "lib/ketrix/linuxcnc/rsh_connection.h"

namespace ketrix::linuxcnc {

inline constexpr int kReplyBoundMs = 500;
inline constexpr std::uint32_t kMinJogGapMs = 50;  // about one status tick
inline constexpr std::uint32_t kWatchdogMs = 250;  // a few ticks standing still while commanded

class Machine {
  public:
    Machine(ControllerSetup setup, const KtxHost* host);

    const ControllerSetup& Setup() const { return setup_; }

    // Connects, greets, takes control. 0, or the code the open fails with (not notified: no
    // window is registered yet).
    std::int16_t Open();
    // Brings jogging axes to rest, gives up control and disconnects; a lost connection is just
    // released.
    std::int16_t Close();

    std::int16_t GetConfiguration(void* record);
    std::int16_t GetPosition(std::int16_t axis, double* position);
    std::int16_t GetVelocity(std::int16_t axis, double* velocity);
    std::int16_t GetFollowingError(std::int16_t axis, double* error);
    std::int16_t SetVelocity(std::int16_t axis, double velocity);
    std::int16_t SetOperatingMode(std::int16_t axis, std::int16_t mode);
    std::int16_t SetDirection(std::int16_t axis, std::int16_t direction);
    std::int16_t Go(std::int16_t axis);
    std::uint32_t GetStatus(std::int16_t axis);
    std::int16_t DecodeStatus(std::uint32_t status, std::int16_t condition);
    std::int16_t CheckError();
    std::int16_t EnableAxis(std::int16_t axis, std::int16_t enable);
    std::int16_t HaltAxis(std::int16_t axis);
    std::int16_t Stop(std::int16_t axis);
    std::int16_t SetPosition(std::int16_t axis, double position);
    std::int16_t LearnPoint(std::int16_t axis, std::uint32_t index, std::int16_t value);
    std::int16_t MoveToPoint(std::int16_t axis, std::uint32_t index);
    std::int16_t Reset();
    std::int16_t ErrorNotify(void* window, std::int16_t value);
    std::int16_t GetAxisParameters(std::int16_t axis, KtxAxisParameters* parameters);
    std::int16_t SetAxisParameters(std::int16_t axis, const KtxAxisParameters* parameters);

    // The machine's last message behind a KTX_ERR_MACHINE, and when it came: the larger the
    // serial, the later, across every machine.
    const std::string& MachineMessage() const { return machineMessage_; }
    std::uint64_t MessageSerial() const { return messageSerial_; }

  private:
    struct Axis {
        std::string name;  // "X" or a joint number
        int index = 0;     // for positions: the axis's place in XYZABCUVW, or the joint
        bool isJoint = false;
        KtxAxisParameters parameters{};
        std::int16_t mode = KTX_MODE_POINT;
        std::int16_t direction = KTX_DIR_FORWARD;
        double velocity = 0.0;  // programmed, counts per second
        double offset = 0.0;    // counts: KtxSetPosition's redefinition
        bool enabled = false;
        bool faulted = false;
        double sentSpeed = 0.0;  // the jog last sent, machine units per minute (0: at rest)
        double wantedSpeed = 0.0;
        std::uint32_t sentAt = 0;
        bool pointMove = false;
        bool moveSent = false;
        std::uint32_t movedAt = 0;
        double target = 0.0;  // counts, of a point move
        double watchedPosition = 0.0;
        double lastPosition = 0.0;  // counts, the last read
        std::uint32_t stillSince = 0;
        bool havePosition = false;
    };
    struct Point {
        std::array<double, KTX_MAX_AXES> position{};
        std::uint32_t taught = 0;
    };

    std::uint32_t Now() const;
    // A library velocity (counts) as the machine's speed: its units per minute.
    double MachineSpeed(double velocity) const;
    void Tell(std::string message);
    Axis* AxisAt(std::int16_t axis);
    // The start of every call: a lost connection fails at once (reported when it was lost).
    bool Usable(KtxOperation op, std::int16_t& code);
    std::int16_t Fail(KtxOperation op, std::int16_t code);
    // A failed exchange: the connection is lost; reported once.
    std::int16_t Lost(KtxOperation op);
    // Another client enabled itself: reported once, nothing more is sent.
    std::int16_t ControlLost(KtxOperation op);
    // A refused command: control taken by another client, or the machine will not.
    std::int16_t Refused(KtxOperation op, const std::string& what);
    bool SetCommand(KtxOperation op, const std::string& what, std::int16_t& code);
    bool GetValue(KtxOperation op, const std::string& what, int skip, std::string& value,
                  std::int16_t& code);
    bool ReadCounts(KtxOperation op, Axis& a, double& counts, std::int16_t& code);
    bool EnsureMode(KtxOperation op, const char* mode, std::int16_t& code);
    bool SendJog(KtxOperation op, Axis& a, double speed, std::int16_t& code);
    bool SendPacedJog(KtxOperation op, Axis& a, double speed, std::int16_t& code);
    bool Watch(KtxOperation op, Axis& a, double counts, std::int16_t& code);
    bool FlushPointMoves(KtxOperation op, std::int16_t& code);
    // The set commands that bring what this client set moving to rest.
    std::vector<std::string> StopCommands() const;
    // Each set command in turn, its reply awaited; once the connection drops, the rest go as
    // parting words.
    void SendInTurn(const std::vector<std::string>& sets);
    void EmergencyStop(KtxOperation op, const std::string& why);
    bool AtLowLimit(const Axis& a, double counts) const;
    bool AtHighLimit(const Axis& a, double counts) const;

    ControllerSetup setup_;
    const KtxHost* host_;
    RshConnection connection_;
    std::vector<Axis> axes_;
    std::map<std::uint32_t, Point> points_;
    bool open_ = false;
    bool lost_ = false;
    std::int16_t lostCode_ = KTX_ERR_NO_RESPONSE;
    std::string machineMode_;  // as last set: "manual", "mdi" or "" when unknown
    bool pendingMove_ = false;
    std::int16_t lastError_ = 0;
    void* window_ = nullptr;
    std::string machineMessage_;
    std::uint64_t messageSerial_ = 0;
    static std::uint64_t messageCount_;
};

}  // namespace ketrix::linuxcnc
