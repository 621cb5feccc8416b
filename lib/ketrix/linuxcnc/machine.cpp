/*
 * Drives one LinuxCNC machine through a line-based command connection and gives it the library's
 * per-axis operations. Every operation first asks Usable, which fails it quietly once the
 * connection was lost or control was taken. Commands go through SetCommand and GetValue: a refusal
 * is diagnosed by Refused, and a missing or garbled reply goes to Lost. Each axis keeps the speed
 * it wants and the speed it last sent, an offset between machine units and library counts, and a
 * queued point move. GetStatus keeps things going: it sends queued point moves and deferred jog
 * speeds, checks control, e-stop, power and joint faults, runs the standstill watchdog and builds
 * the status word.
 */
#include "lib/ketrix/linuxcnc/machine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ketrix::linuxcnc {

namespace {

// LinuxCNC takes jog speeds and feeds per minute.
constexpr double kSecondsPerMinute = 60.0;
// The library's velocities are counts per minute, as the machine's speeds are units per minute.
constexpr double kLibraryVelocityToPerMinute = 1.0;

// LinuxCNC's axis letters, in the order of its position lists.
constexpr std::string_view kAxisLetters = "XYZABCUVW";

// How long an MDI move may stand idle away from its target before the machine is asked why:
// the program's status says "idle" for a moment before a move is under way.
constexpr std::uint32_t kIdleMoveGraceMs = 1000;

// A jog too slow to change the six decimals of a position within the watchdog's time is not
// watched: standing still would be no sign of trouble.
constexpr double kSmallestWatchedTravel = 1e-4;

// The status word's bits.
constexpr std::uint32_t kEnabled = 1u << 0;
// Bits of the word GetStatus builds; DecodeStatus maps each condition to one of them, and ALERT to
// the fault bit or either limit bit.
constexpr std::uint32_t kMoving = 1u << 1;
constexpr std::uint32_t kAtTarget = 1u << 2;
constexpr std::uint32_t kFault = 1u << 3;
constexpr std::uint32_t kLowLimit = 1u << 4;
constexpr std::uint32_t kHighLimit = 1u << 5;
constexpr std::uint32_t kJogMode = 1u << 6;
constexpr std::uint32_t kPointMode = 1u << 7;

// Fixed six decimals, e.g. 12.5 becomes "12.500000"; used for jog speeds, MDI coordinates and
// feeds.
std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

// The whole text must be one finite number: "1.5 mm", "nan", "inf" and the empty string all fail.
bool ParseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

}  // namespace

// Needs an axis name for each axis in the setup, each at least one character long.
Machine::Machine(ControllerSetup setup, const KtxHost* host)
    : setup_(std::move(setup)), host_(host) {
    for (std::size_t i = 0; i < setup_.axes.size(); ++i) {
        Axis a;
        a.name = setup_.linuxcnc.axisNames[i];
        // A name among the letters is a world axis at that position, e.g. "Z" gives index 2; any
        // other name is a joint numbered by its first digit, e.g. "1" gives 1.
        const auto letter = kAxisLetters.find(a.name[0]);
        a.isJoint = letter == std::string_view::npos;
        a.index = a.isJoint ? a.name[0] - '0' : static_cast<int>(letter);
        a.parameters = setup_.axes[i];
        // A new axis starts at half its top speed, e.g. 2000 counts per minute under a 4000
        // maximum.
        a.velocity = a.parameters.maxVelocity / 2.0;
        axes_.push_back(a);
    }
}

// Counts per minute to machine units per minute: 1000 counts per minute at 0.001 units per count
// gives 1.0.
double Machine::MachineSpeed(double velocity) const {
    return velocity * kLibraryVelocityToPerMinute * setup_.linuxcnc.unitsPerCount;
}

// Without a host clock the time stays 0, so the pacing, watchdog and idle-move timers never see
// time pass.
std::uint32_t Machine::Now() const {
    return host_ && host_->milliseconds ? host_->milliseconds(host_->context) : 0;
}

// Axes are numbered from 1; 0 or a number past the last gives null.
Machine::Axis* Machine::AxisAt(std::int16_t axis) {
    if (axis < 1 || static_cast<std::size_t>(axis) > axes_.size()) return nullptr;
    return &axes_[static_cast<std::size_t>(axis - 1)];
}

// One counter for all machines, so serials order messages across every machine, not only within
// one.
std::uint64_t Machine::messageCount_ = 0;

void Machine::Tell(std::string message) {
    machineMessage_ = std::move(message);
    messageSerial_ = ++messageCount_;
}

// Records the code for CheckError and, with a window registered, posts it sign-extended (-10
// becomes 0xFFFFFFF6) with the operation's name; the code is returned so callers can return
// Fail(...) directly.
std::int16_t Machine::Fail(KtxOperation op, std::int16_t code) {
    lastError_ = code;
    if (window_ && host_ && host_->post) {
        host_->post(host_->context, window_, KTX_ERROR_MESSAGE,
                    static_cast<std::uint32_t>(static_cast<std::int32_t>(code)),
                    reinterpret_cast<std::intptr_t>(KetrixOperationName(op)));
    }
    return code;
}

bool Machine::Usable(KtxOperation, std::int16_t& code) {
    if (!lost_) return true;
    // Reported once when it was lost; from then on every call fails quietly, sending nothing.
    code = lostCode_;
    // Nothing is posted here, so a window hears of the loss only once.
    lastError_ = code;
    return false;
}

std::int16_t Machine::Lost(KtxOperation op) {
    // A late or garbled reply may come from a server that is only slow: what this client set
    // moving is told to stop on the way out, and the server does so when it catches up. (A
    // server that is gone takes nothing: then only the machine's own watchdog stops it.)
    connection_.Part(StopCommands(), kReplyBoundMs);
    lost_ = true;
    lostCode_ = KTX_ERR_NO_RESPONSE;
    // Cleared only after Part: StopCommands reads these speeds and point moves, and clearing them
    // first would send no stop at all.
    for (Axis& a : axes_) {
        a.enabled = false;
        a.sentSpeed = a.wantedSpeed = 0.0;
        a.pointMove = false;
    }
    return Fail(op, KTX_ERR_NO_RESPONSE);
}

std::int16_t Machine::ControlLost(KtxOperation op) {
    // The last client to enable has control: this one may send nothing more.
    Tell("Another client took control of the machine.");
    // Closed without any stop command, since this client may send nothing more.
    connection_.Close();
    lost_ = true;
    // KTX_ERR_MACHINE rather than KTX_ERR_NO_RESPONSE, so the message told above is what the error
    // text shows.
    lostCode_ = KTX_ERR_MACHINE;
    for (Axis& a : axes_) {
        a.enabled = false;
        a.sentSpeed = a.wantedSpeed = 0.0;
        a.pointMove = false;
    }
    return Fail(op, KTX_ERR_MACHINE);
}

std::int16_t Machine::Refused(KtxOperation op, const std::string& what) {
    // Works out why a command drew a refusal by asking the machine in turn; a missing reply to any
    // of these questions counts as a lost connection.
    const Reply enable = connection_.Get("enable", 0, kReplyBoundMs);
    if (enable.kind != ReplyKind::Ok && enable.kind != ReplyKind::Nak) return Lost(op);
    if (enable.kind == ReplyKind::Ok && enable.text == "OFF") return ControlLost(op);
    if (what.rfind("jog ", 0) == 0) {
        // LinuxCNC jogs axis letters only once homed, and refuses them before without a word.
        const Reply homed = connection_.Get("joint_homed", 0, kReplyBoundMs);
        // Any "NO" in the homed list means at least one joint is not homed.
        if (homed.kind == ReplyKind::Ok && homed.text.find("NO") != std::string::npos) {
            Tell(
                "The machine is not homed: it jogs axis letters only once homed (home it, or "
                "name joints in axis_names).");
            return Fail(op, KTX_ERR_MACHINE);
        }
    }
    const Reply error = connection_.Get("error", 0, kReplyBoundMs);
    // "OK" means the machine has no error to tell, so the refused command itself becomes the
    // message.
    if (error.kind == ReplyKind::Ok && error.text != "OK") {
        Tell(error.text);
    } else {
        Tell("The machine refused \"" + what + "\".");
    }
    return Fail(op, KTX_ERR_MACHINE);
}

bool Machine::SetCommand(KtxOperation op, const std::string& what, std::int16_t& code) {
    const Reply r = connection_.Set(what, kReplyBoundMs);
    if (r.kind == ReplyKind::Ok) return true;
    // A refusal is diagnosed by Refused and anything else is a lost connection; `code` is set for
    // the caller to return.
    code = r.kind == ReplyKind::Nak ? Refused(op, what) : Lost(op);
    return false;
}

bool Machine::GetValue(KtxOperation op, const std::string& what, int skip, std::string& value,
                       std::int16_t& code) {
    // `skip` goes to the connection unchanged; the indexed queries here pass 1, the plain ones 0.
    const Reply r = connection_.Get(what, skip, kReplyBoundMs);
    if (r.kind == ReplyKind::Ok) {
        value = r.text;
        return true;
    }
    code = r.kind == ReplyKind::Nak ? Refused(op, "get " + what) : Lost(op);
    return false;
}

bool Machine::ReadCounts(KtxOperation op, Axis& a, double& counts, std::int16_t& code) {
    std::string text;
    // Joints are read by joint position, world axes by actual absolute position, each by its
    // index.
    const std::string what = (a.isJoint ? "joint_pos " : "abs_act_pos ") + std::to_string(a.index);
    if (!GetValue(op, what, 1, text, code)) return false;
    double units = 0.0;
    if (!ParseNumber(text, units)) {
        code = Lost(op);  // a position that is no number: the reply stream cannot be trusted
        return false;
    }
    // Machine units to counts: 12.345 units at 0.001 units per count is 12345 counts, and an
    // offset of 45 gives 12300.
    counts = units / setup_.linuxcnc.unitsPerCount - a.offset;
    // Kept for Go's soft-limit check and MoveToPoint's standstill case.
    a.lastPosition = counts;
    a.havePosition = true;
    return true;
}

bool Machine::EnsureMode(KtxOperation op, const char* mode, std::int16_t& code) {
    // The cache is cleared on Open, so a session's first command always sends its mode and later
    // ones send it only on a change.
    if (machineMode_ == mode) return true;
    if (!SetCommand(op, std::string("mode ") + mode, code)) return false;
    machineMode_ = mode;
    return true;
}

bool Machine::SendJog(KtxOperation op, Axis& a, double speed, std::int16_t& code) {
    // Recorded before sending, so a deferred speed is still known to StopCommands and to the next
    // status read.
    a.wantedSpeed = speed;
    // An unchanged speed sends nothing, which keeps repeated Go calls and status reads quiet.
    if (speed == a.sentSpeed) return true;
    const bool sent = speed == 0.0
                          ? SetCommand(op, "jog_stop " + a.name, code)
                          : EnsureMode(op, "manual", code) &&
                                SetCommand(op, "jog " + a.name + " " + Number(speed), code);
    if (!sent) {
        // Reported once; the status read does not send it again (the next stick move may).
        a.wantedSpeed = a.sentSpeed;
        return false;
    }
    a.sentSpeed = speed;
    a.sentAt = Now();
    // The watchdog counts standstill from the moment of sending.
    a.stillSince = a.sentAt;
    return true;
}

bool Machine::SendPacedJog(KtxOperation op, Axis& a, double speed, std::int16_t& code) {
    // A stop goes at once; a new speed waits until a tick has passed since the last one and
    // goes out at the next call after that (the status tick's at the latest).
    if (speed != 0.0 && a.sentSpeed != 0.0 && Now() - a.sentAt < kMinJogGapMs) {
        a.wantedSpeed = speed;
        return true;
    }
    return SendJog(op, a, speed, code);
}

// Inclusive: a position equal to the limit counts as at the limit, as does the high limit below.
bool Machine::AtLowLimit(const Axis& a, double counts) const {
    return counts <= a.parameters.softLimitLow;
}

bool Machine::AtHighLimit(const Axis& a, double counts) const {
    return counts >= a.parameters.softLimitHigh;
}

std::vector<std::string> Machine::StopCommands() const {
    std::vector<std::string> stops;
    for (const Axis& a : axes_) {
        // A jog whose reply never came may still be carried out: it counts as sent.
        if (a.sentSpeed != 0.0 || a.wantedSpeed != 0.0) stops.push_back("jog_stop " + a.name);
    }
    // One abort is sent however many axes have a point move under way.
    if (std::any_of(axes_.begin(), axes_.end(),
                    [](const Axis& a) { return a.pointMove && a.moveSent; }))
        stops.push_back("abort");
    return stops;
}

void Machine::SendInTurn(const std::vector<std::string>& sets) {
    // Each reply is ignored; once the connection is found closed, the item at hand and all after
    // it go through Part instead.
    for (std::size_t i = 0; i < sets.size(); ++i) {
        if (!connection_.IsOpen()) {
            // Dropped on the way: the rest still go, unanswered, to a server that may only be
            // slow.
            connection_.Part({sets.begin() + static_cast<long>(i), sets.end()}, kReplyBoundMs);
            return;
        }
        connection_.Set(sets[i], kReplyBoundMs);
    }
}

void Machine::EmergencyStop(KtxOperation op, const std::string& why) {
    std::vector<std::string> stops = StopCommands();
    // The stop commands go first and the e-stop last.
    stops.push_back("estop on");
    SendInTurn(stops);
    // Marked faulted: Go then sends speed 0, and the status word shows the fault until EnableAxis
    // or Reset clears it.
    for (Axis& a : axes_) {
        a.sentSpeed = a.wantedSpeed = 0.0;
        a.enabled = false;
        a.faulted = true;
        a.pointMove = false;
    }
    Tell(why);
    if (!connection_.IsOpen()) {
        // The machine stopped answering while being stopped: this report is the only one, and
        // nothing more is sent.
        lost_ = true;
        lostCode_ = KTX_ERR_MACHINE;
    }
    // The code is recorded and posted but not returned; callers set their own.
    Fail(op, KTX_ERR_MACHINE);
}

bool Machine::Watch(KtxOperation op, Axis& a, double counts, std::int16_t& code) {
    const std::uint32_t now = Now();
    // Checked before the enabled test, so the soft limit also holds a jog on an axis switched off.
    const bool outward = (a.sentSpeed < 0.0 && AtLowLimit(a, counts)) ||
                         (a.sentSpeed > 0.0 && AtHighLimit(a, counts));
    if (outward) return SendJog(op, a, 0.0, code);  // the soft limit holds the jog
    if (a.sentSpeed == 0.0 || !a.enabled) return true;
    // Any change of position, however small, restarts the standstill timer.
    if (counts != a.watchedPosition) {
        a.watchedPosition = counts;
        a.stillSince = now;
        return true;
    }
    // The distance in machine units the jog covers in one watchdog period: speed per minute over
    // 60 gives units per second, times the period in seconds.
    const double travel = std::fabs(a.sentSpeed) / kSecondsPerMinute * kWatchdogMs / 1000.0;
    if (travel < kSmallestWatchedTravel) return true;
    if (now - a.stillSince < kWatchdogMs) return true;
    EmergencyStop(op, "Axis " + a.name +
                          " was commanded to move but stood still; the machine "
                          "was stopped.");
    code = KTX_ERR_MACHINE;
    return false;
}

bool Machine::FlushPointMoves(KtxOperation op, std::int16_t& code) {
    if (!pendingMove_) return true;
    // Cleared before sending, so a failed line is not sent again and its axes stay marked as sent.
    pendingMove_ = false;
    std::string command = "mdi G90 G1";
    double feed = 0.0;
    bool any = false;
    for (Axis& a : axes_) {
        if (!a.pointMove || a.moveSent) continue;
        // A joint is written with the letter at its index, e.g. joint 1 as Y, since the MDI line
        // names axes by letter.
        const char letter = a.isJoint ? kAxisLetters[static_cast<std::size_t>(a.index)] : a.name[0];
        command += " ";
        command += letter;
        // The inverse of ReadCounts: target 12300 with offset 45 at 0.001 units per count is
        // 12.345 machine units.
        command += Number((a.target + a.offset) * setup_.linuxcnc.unitsPerCount);
        const double f = MachineSpeed(a.velocity);
        // The feed is the slowest of the axes' speeds, e.g. 1.5 and 0.8 give F0.800000.
        feed = any ? std::min(feed, f) : f;
        any = true;
        a.moveSent = true;
        a.movedAt = Now();
    }
    // Every queued axis was already sent, so nothing goes out.
    if (!any) return true;
    command += " F" + Number(feed);
    if (!EnsureMode(op, "mdi", code)) return false;
    return SetCommand(op, command, code);
}

// --- The operations ---------------------------------------------------------------------------

std::int16_t Machine::Open() {
    // One connection per machine: a second Open without a Close is refused.
    if (open_) return KTX_ERR_IN_USE;
    // A configured open error is returned without connecting.
    if (setup_.openError != 0) return setup_.openError;
    const LinuxCncSetup& l = setup_.linuxcnc;
    const ReplyKind greeting =
        connection_.Open(l.host, l.port, l.connectPassword, 3 * kReplyBoundMs);
    if (greeting == ReplyKind::Nak) {
        Tell("The machine refused the connect password.");
        // Open's failures are returned as they are, not through Fail, so nothing is recorded or
        // posted.
        return KTX_ERR_MACHINE;
    }
    if (greeting != ReplyKind::Ok) return KTX_ERR_NO_RESPONSE;
    const Reply enable = connection_.Set("enable " + l.password, kReplyBoundMs);
    if (enable.kind == ReplyKind::Nak) {
        connection_.Close();
        Tell("The machine refused the enable password.");
        return KTX_ERR_MACHINE;
    }
    if (enable.kind != ReplyKind::Ok) {
        connection_.Close();
        return KTX_ERR_NO_RESPONSE;
    }
    // Session state starts afresh; offsets, velocities, modes, directions, parameters and taught
    // points carry over from an earlier session.
    open_ = true;
    lost_ = false;
    lastError_ = 0;
    window_ = nullptr;
    machineMode_.clear();
    pendingMove_ = false;
    for (Axis& a : axes_) {
        a.enabled = false;
        a.faulted = false;
        a.sentSpeed = a.wantedSpeed = 0.0;
        a.pointMove = false;
        a.havePosition = false;
    }
    return KTX_OK;
}

std::int16_t Machine::Close() {
    // A lost connection gets nothing more; otherwise each moving axis is stopped before the quit.
    if (!lost_ && connection_.IsOpen()) {
        SendInTurn(StopCommands());
        if (connection_.IsOpen()) connection_.Exchange("quit", kReplyBoundMs);
    }
    connection_.Close();
    // Close always succeeds and clears the lost state, so the next Open starts anew.
    open_ = false;
    lost_ = false;
    window_ = nullptr;
    lastError_ = 0;
    return KTX_OK;
}

std::int16_t Machine::GetConfiguration(void* record) {
    std::int16_t code = 0;
    if (!Usable(KTX_OP_GET_CONFIGURATION, code)) return code;
    if (!record) return Fail(KTX_OP_GET_CONFIGURATION, KTX_ERR_BAD_ARGUMENT);
    // 44 bytes in native byte order: controller number at byte 0, axis count at byte 4, point
    // memory size at byte 6, the rest zero.
    unsigned char bytes[KTX_CONFIG_RECORD_SIZE] = {};
    const std::int16_t number = setup_.number;
    const auto count = static_cast<std::int16_t>(axes_.size());
    const std::int16_t points = KTX_POINT_MEMORY_SIZE;
    std::memcpy(bytes + 0, &number, sizeof number);
    std::memcpy(bytes + KTX_CONFIG_AXIS_COUNT_OFFSET, &count, sizeof count);
    std::memcpy(bytes + 6, &points, sizeof points);
    std::memcpy(record, bytes, sizeof bytes);
    return KTX_OK;
}

std::int16_t Machine::GetPosition(std::int16_t axis, double* position) {
    std::int16_t code = 0;
    if (!Usable(KTX_OP_GET_POSITION, code)) return code;
    Axis* a = AxisAt(axis);
    if (!a) return Fail(KTX_OP_GET_POSITION, KTX_ERR_BAD_AXIS);
    if (!position) return Fail(KTX_OP_GET_POSITION, KTX_ERR_BAD_ARGUMENT);
    double counts = 0.0;
    if (!ReadCounts(KTX_OP_GET_POSITION, *a, counts, code)) return code;
    *position = counts;
    return KTX_OK;
}

std::int16_t Machine::GetVelocity(std::int16_t axis, double* velocity) {
    std::int16_t code = 0;
    if (!Usable(KTX_OP_GET_VELOCITY, code)) return code;
    Axis* a = AxisAt(axis);
    if (!a) return Fail(KTX_OP_GET_VELOCITY, KTX_ERR_BAD_AXIS);
    if (!velocity) return Fail(KTX_OP_GET_VELOCITY, KTX_ERR_BAD_ARGUMENT);
    *velocity = a->velocity;
    return KTX_OK;
}

std::int16_t Machine::GetFollowingError(std::int16_t axis, double* error) {
    std::int16_t code = 0;
    if (!Usable(KTX_OP_GET_FOLLOWING_ERROR, code)) return code;
    Axis* a = AxisAt(axis);
    if (!a) return Fail(KTX_OP_GET_FOLLOWING_ERROR, KTX_ERR_BAD_AXIS);
    if (!error) return Fail(KTX_OP_GET_FOLLOWING_ERROR, KTX_ERR_BAD_ARGUMENT);
    if (a->isJoint) {
        *error = 0.0;  // linuxcncrsh tells a joint's actual position only
        return KTX_OK;
    }
    std::string text;
    if (!GetValue(KTX_OP_GET_FOLLOWING_ERROR, "abs_cmd_pos " + std::to_string(a->index), 1, text,
                  code))
        return code;
    double commanded = 0.0;
    if (!ParseNumber(text, commanded)) return Lost(KTX_OP_GET_FOLLOWING_ERROR);
    double actual = 0.0;
    if (!ReadCounts(KTX_OP_GET_FOLLOWING_ERROR, *a, actual, code)) return code;
    *error = commanded / setup_.linuxcnc.unitsPerCount - a->offset - actual;
    return KTX_OK;
}

std::int16_t Machine::SetVelocity(std::int16_t axis, double velocity) {
    std::int16_t code = 0;
    if (!Usable(KTX_OP_SET_VELOCITY, code)) return code;
    Axis* a = AxisAt(axis);
    if (!a) return Fail(KTX_OP_SET_VELOCITY, KTX_ERR_BAD_AXIS);
    if (!std::isfinite(velocity) || velocity < 0.0)
        return Fail(KTX_OP_SET_VELOCITY, KTX_ERR_BAD_VALUE);
    // Clamped to the axis maximum; 0 is allowed. A running jog keeps its speed until the next Go.
    a->velocity = std::min(velocity, a->parameters.maxVelocity);
    return KTX_OK;
}

std::int16_t Machine::SetOperatingMode(std::int16_t axis, std::int16_t mode) {
    std::int16_t code = 0;
    if (!Usable(KTX_OP_SET_OPERATING_MODE, code)) return code;
    Axis* a = AxisAt(axis);
    if (!a) return Fail(KTX_OP_SET_OPERATING_MODE, KTX_ERR_BAD_AXIS);
    if (mode != KTX_MODE_JOG && mode != KTX_MODE_POINT)
        return Fail(KTX_OP_SET_OPERATING_MODE, KTX_ERR_BAD_ARGUMENT);
    if (mode == a->mode) return KTX_OK;
    // A moving axis comes to rest before its mode changes.
    if (!SendJog(KTX_OP_SET_OPERATING_MODE, *a, 0.0, code)) return code;
    if (a->pointMove) {
        a->pointMove = false;
        // A queued move never sent needs no abort; dropping the flag is enough.
        if (a->moveSent && !SetCommand(KTX_OP_SET_OPERATING_MODE, "abort", code)) return code;
    }
    a->mode = mode;
    return KTX_OK;
}

std::int16_t Machine::SetDirection(std::int16_t axis, std::int16_t direction) {
    std::int16_t code = 0;
    if (!Usable(KTX_OP_SET_DIRECTION, code)) return code;
    Axis* a = AxisAt(axis);
    if (!a) return Fail(KTX_OP_SET_DIRECTION, KTX_ERR_BAD_AXIS);
    if (a->mode != KTX_MODE_JOG) return Fail(KTX_OP_SET_DIRECTION, KTX_ERR_WRONG_MODE);
    if (direction != KTX_DIR_FORWARD && direction != KTX_DIR_REVERSE)
        return Fail(KTX_OP_SET_DIRECTION, KTX_ERR_BAD_ARGUMENT);
    a->direction = direction;
    return KTX_OK;
}

std::int16_t Machine::Go(std::int16_t axis) {
    std::int16_t code = 0;
    if (!Usable(KTX_OP_GO, code)) return code;
    Axis* a = AxisAt(axis);
    if (!a) return Fail(KTX_OP_GO, KTX_ERR_BAD_AXIS);
    if (a->mode != KTX_MODE_JOG) return Fail(KTX_OP_GO, KTX_ERR_WRONG_MODE);
    const double sign = a->direction == KTX_DIR_REVERSE ? -1.0 : 1.0;
    // A switched-off or faulted axis gets speed 0, so Go on it stops any jog it still has.
    double speed = a->enabled && !a->faulted ? sign * MachineSpeed(a->velocity) : 0.0;
    // Uses the last position read, so no limit holds before one is read. Example: at 500 with a
    // high limit of 500, a forward Go sends 0.
    if (a->havePosition && ((speed < 0.0 && AtLowLimit(*a, a->lastPosition)) ||
                            (speed > 0.0 && AtHighLimit(*a, a->lastPosition)))) {
        speed = 0.0;  // nothing further out than a soft limit
    }
    if (!SendPacedJog(KTX_OP_GO, *a, speed, code)) return code;
    return KTX_OK;
}

std::uint32_t Machine::GetStatus(std::int16_t axis) {
    constexpr KtxOperation op = KTX_OP_GET_STATUS;
    std::int16_t code = 0;
    // A real word always carries the jog or point mode bit, so 0 marks a failure whose code is
    // left for CheckError.
    if (!Usable(op, code)) return 0;
    Axis* a = AxisAt(axis);
    if (!a) {
        Fail(op, KTX_ERR_BAD_AXIS);
        return 0;
    }
    // Queued moves and deferred speeds go out before the checks, so this read is also what sets
    // them moving.
    if (!FlushPointMoves(op, code)) return 0;
    if (!SendPacedJog(op, *a, a->wantedSpeed, code)) return 0;

    std::string control;
    if (!GetValue(op, "enable", 0, control, code)) return 0;
    // Any answer but ON means another client took control.
    if (control != "ON") {
        ControlLost(op);
        return 0;
    }
    std::string estop;
    std::string power;
    if (!GetValue(op, "estop", 0, estop, code) || !GetValue(op, "machine", 0, power, code))
        return 0;
    const bool running = estop == "OFF" && power == "ON";
    // Reported only while some axis is enabled; the axes are switched off here, so later reads
    // stay quiet.
    if (!running &&
        std::any_of(axes_.begin(), axes_.end(), [](const Axis& x) { return x.enabled; })) {
        // Stopped on the machine's side: told once, and the axes stay off until the operator
        // switches them on again.
        for (Axis& x : axes_) {
            x.enabled = false;
            x.faulted = true;
            x.sentSpeed = x.wantedSpeed = 0.0;
            x.pointMove = false;
        }
        Tell(estop == "ON" ? "The machine is in e-stop." : "The machine is off.");
        Fail(op, KTX_ERR_MACHINE);
    }
    std::string fault;
    if (!GetValue(op, "joint_fault " + std::to_string(a->index), 1, fault, code)) return 0;
    // A joint fault stops the whole machine, but only while this axis is enabled.
    if (fault != "OK" && a->enabled) {
        EmergencyStop(op, "Joint " + std::to_string(a->index) + " of the machine reports a fault.");
    }
    double counts = 0.0;
    if (!ReadCounts(op, *a, counts, code)) return 0;
    // A watchdog stop that left the connection usable still returns a word, with the fault bit
    // set.
    if (!Watch(op, *a, counts, code) && lost_) return 0;

    if (a->pointMove && a->moveSent) {
        std::string program;
        if (!GetValue(op, "program_status", 0, program, code)) return 0;
        // Within the axis's settle window, in counts, of the target.
        const bool there = std::fabs(counts - a->target) <= a->parameters.settleWindow;
        if (program == "IDLE" && there) {
            a->pointMove = false;
        } else if (program == "IDLE" && Now() - a->movedAt >= kIdleMoveGraceMs) {
            std::string error;
            if (!GetValue(op, "error", 0, error, code)) return 0;
            a->pointMove = false;
            Tell(error != "OK" ? error : "A move to a point ended short of it.");
            Fail(op, KTX_ERR_MACHINE);
        }
    }

    std::uint32_t word = a->mode == KTX_MODE_JOG ? kJogMode : kPointMode;
    if (a->enabled && !a->faulted) word |= kEnabled;
    if (a->faulted) word |= kFault;
    if (AtLowLimit(*a, counts)) word |= kLowLimit;
    if (AtHighLimit(*a, counts)) word |= kHighLimit;
    // Moving while a jog speed is sent or a point move is queued or under way; otherwise at
    // target.
    const bool moving = a->sentSpeed != 0.0 || a->pointMove;
    word |= moving ? kMoving : kAtTarget;
    return word;
}

std::int16_t Machine::DecodeStatus(std::uint32_t status, std::int16_t condition) {
    std::int16_t code = 0;
    // Once lost, the lost code is returned instead of 0 or 1.
    if (!Usable(KTX_OP_DECODE_STATUS, code)) return code;
    std::uint32_t bits = 0;
    switch (condition) {
        case KTX_COND_ENABLED:
            bits = kEnabled;
            break;
        case KTX_COND_MOVING:
            bits = kMoving;
            break;
        case KTX_COND_AT_TARGET:
            bits = kAtTarget;
            break;
        case KTX_COND_FAULT:
            bits = kFault;
            break;
        case KTX_COND_LOW_LIMIT:
            bits = kLowLimit;
            break;
        case KTX_COND_HIGH_LIMIT:
            bits = kHighLimit;
            break;
        case KTX_COND_ALERT:
            bits = kFault | kLowLimit | kHighLimit;
            break;
        case KTX_COND_JOG_MODE:
            bits = kJogMode;
            break;
        case KTX_COND_POINT_MODE:
            bits = kPointMode;
            break;
        default:
            return Fail(KTX_OP_DECODE_STATUS, KTX_ERR_BAD_ARGUMENT);
    }
    // 1 when any of the condition's bits is set: ALERT on a word with only the low-limit bit gives
    // 1.
    return (status & bits) != 0 ? 1 : 0;
}

std::int16_t Machine::CheckError() {
    // The lost code comes back on every call and is never cleared; otherwise the last error is
    // returned once and cleared.
    if (lost_) return lostCode_;
    const std::int16_t last = lastError_;
    lastError_ = 0;
    return last;
}

std::int16_t Machine::EnableAxis(std::int16_t axis, std::int16_t enable) {
    constexpr KtxOperation op = KTX_OP_ENABLE_AXIS;
    std::int16_t code = 0;
    if (!Usable(op, code)) return code;
    Axis* a = AxisAt(axis);
    if (!a) return Fail(op, KTX_ERR_BAD_AXIS);
    // 0 stops the axis's jog and switches it off; the machine's e-stop and power are left as they
    // are.
    if (enable == 0) {
        if (!SendJog(op, *a, 0.0, code)) return code;
        a->enabled = false;
        return KTX_OK;
    }
    if (enable != 1) return Fail(op, KTX_ERR_BAD_ARGUMENT);
    std::string estop;
    std::string power;
    if (!GetValue(op, "estop", 0, estop, code) || !GetValue(op, "machine", 0, power, code))
        return code;
    // Only what is needed is sent: e-stop released, power on, then manual mode; a failure at any
    // step leaves the axis off.
    if (estop != "OFF" && !SetCommand(op, "estop off", code)) return code;
    if (power != "ON" && !SetCommand(op, "machine on", code)) return code;
    if (!EnsureMode(op, "manual", code)) return code;
    a->enabled = true;
    // Switching on clears a latched fault, and the watchdog counts afresh.
    a->faulted = false;
    a->stillSince = Now();
    return KTX_OK;
}

std::int16_t Machine::HaltAxis(std::int16_t axis) {
    std::int16_t code = 0;
    if (!Usable(KTX_OP_HALT_AXIS, code)) return code;
    Axis* a = AxisAt(axis);
    if (!a) return Fail(KTX_OP_HALT_AXIS, KTX_ERR_BAD_AXIS);
    if (!SendJog(KTX_OP_HALT_AXIS, *a, 0.0, code)) return code;
    if (a->pointMove) {
        a->pointMove = false;
        if (a->moveSent && !SetCommand(KTX_OP_HALT_AXIS, "abort", code)) return code;
    }
    return KTX_OK;
}

std::int16_t Machine::Stop(std::int16_t axis) {
    std::int16_t code = 0;
    if (!Usable(KTX_OP_STOP, code)) return code;
    // 0 stops every axis; a nonzero axis must exist.
    if (axis != 0 && !AxisAt(axis)) return Fail(KTX_OP_STOP, KTX_ERR_BAD_AXIS);
    bool abort = false;
    for (std::size_t i = 0; i < axes_.size(); ++i) {
        if (axis != 0 && i != static_cast<std::size_t>(axis - 1)) continue;
        Axis& a = axes_[i];
        // A failed stop returns at once, leaving later axes as they were.
        if (!SendJog(KTX_OP_STOP, a, 0.0, code)) return code;
        abort = abort || (a.pointMove && a.moveSent);
        a.pointMove = false;
    }
    if (abort && !SetCommand(KTX_OP_STOP, "abort", code)) return code;
    return KTX_OK;
}

std::int16_t Machine::SetPosition(std::int16_t axis, double position) {
    constexpr KtxOperation op = KTX_OP_SET_POSITION;
    std::int16_t code = 0;
    if (!Usable(op, code)) return code;
    Axis* a = AxisAt(axis);
    if (!a) return Fail(op, KTX_ERR_BAD_AXIS);
    // The negated test also rejects NaN, for which every comparison is false.
    if (!(std::fabs(position) <= KTX_POSITION_LIMIT)) return Fail(op, KTX_ERR_BAD_VALUE);
    double counts = 0.0;
    if (!ReadCounts(op, *a, counts, code)) return code;
    // The machine's own coordinates stay; only what this library calls the position moves.
    a->offset += counts - position;
    a->lastPosition = position;
    return KTX_OK;
}

std::int16_t Machine::LearnPoint(std::int16_t axis, std::uint32_t index, std::int16_t value) {
    constexpr KtxOperation op = KTX_OP_LEARN_POINT;
    std::int16_t code = 0;
    if (!Usable(op, code)) return code;
    // 0 teaches every axis at once.
    if (axis != 0 && !AxisAt(axis)) return Fail(op, KTX_ERR_BAD_AXIS);
    if (index >= KTX_POINT_MEMORY_SIZE) return Fail(op, KTX_ERR_BAD_POINT_INDEX);
    if (value != KTX_LEARN_CURRENT) return Fail(op, KTX_ERR_BAD_ARGUMENT);
    // Worked on a copy, so a failed read leaves the stored point as it was.
    Point p = points_[index];
    for (std::size_t i = 0; i < axes_.size(); ++i) {
        if (axis != 0 && i != static_cast<std::size_t>(axis - 1)) continue;
        double counts = 0.0;
        if (!ReadCounts(op, axes_[i], counts, code)) return code;
        p.position[i] = counts;
        // One bit per axis, e.g. the third axis sets bit 2.
        p.taught |= 1u << i;
    }
    points_[index] = p;
    return KTX_OK;
}

std::int16_t Machine::MoveToPoint(std::int16_t axis, std::uint32_t index) {
    constexpr KtxOperation op = KTX_OP_MOVE_TO_POINT;
    std::int16_t code = 0;
    if (!Usable(op, code)) return code;
    Axis* a = AxisAt(axis);
    if (!a) return Fail(op, KTX_ERR_BAD_AXIS);
    if (index >= KTX_POINT_MEMORY_SIZE) return Fail(op, KTX_ERR_BAD_POINT_INDEX);
    if (a->mode != KTX_MODE_POINT) return Fail(op, KTX_ERR_WRONG_MODE);
    const auto i = static_cast<std::size_t>(axis - 1);
    const auto taught = points_.find(index);
    if (taught == points_.end() || (taught->second.taught & (1u << i)) == 0)
        return Fail(op, KTX_ERR_POINT_NOT_TAUGHT);
    const double target = taught->second.position[i];
    // Velocity 0 is accepted only when the axis is known to stand on the target already.
    if (a->velocity == 0.0 && (!a->havePosition || target != a->lastPosition))
        return Fail(op, KTX_ERR_BAD_VALUE);
    if (!a->enabled || a->faulted) return KTX_OK;  // a switched-off axis takes it and stays
    // Sent at the next status read, as one MDI line with every axis moved in the same call.
    a->target = target;
    a->pointMove = true;
    a->moveSent = false;
    // Several calls before a status read share one MDI line, which GetStatus sends.
    pendingMove_ = true;
    return KTX_OK;
}

std::int16_t Machine::Reset() {
    std::int16_t code = 0;
    if (!Usable(KTX_OP_RESET, code)) return code;
    // Stop's failure already recorded its code in lastError_, which is returned.
    if (Stop(0) != KTX_OK) return lastError_;
    // Faults are cleared, but axes stay switched off until EnableAxis.
    for (Axis& a : axes_) a.faulted = false;
    lastError_ = 0;
    return KTX_OK;
}

std::int16_t Machine::ErrorNotify(void* window, std::int16_t value) {
    std::int16_t code = 0;
    if (!Usable(KTX_OP_ERROR_NOTIFY, code)) return code;
    if (value == KTX_NOTIFY_POST) {
        window_ = window;
    } else if (value == KTX_NOTIFY_NONE) {
        window_ = nullptr;
    } else {
        return Fail(KTX_OP_ERROR_NOTIFY, KTX_ERR_BAD_ARGUMENT);
    }
    return KTX_OK;
}

std::int16_t Machine::GetAxisParameters(std::int16_t axis, KtxAxisParameters* parameters) {
    std::int16_t code = 0;
    if (!Usable(KTX_OP_GET_AXIS_PARAMETERS, code)) return code;
    Axis* a = AxisAt(axis);
    if (!a) return Fail(KTX_OP_GET_AXIS_PARAMETERS, KTX_ERR_BAD_AXIS);
    if (!parameters) return Fail(KTX_OP_GET_AXIS_PARAMETERS, KTX_ERR_BAD_ARGUMENT);
    *parameters = a->parameters;
    return KTX_OK;
}

std::int16_t Machine::SetAxisParameters(std::int16_t axis, const KtxAxisParameters* parameters) {
    std::int16_t code = 0;
    if (!Usable(KTX_OP_SET_AXIS_PARAMETERS, code)) return code;
    Axis* a = AxisAt(axis);
    if (!a) return Fail(KTX_OP_SET_AXIS_PARAMETERS, KTX_ERR_BAD_AXIS);
    // A null or out-of-range set changes nothing.
    if (!parameters || KetrixValidAxisParameters(parameters) == 0)
        return Fail(KTX_OP_SET_AXIS_PARAMETERS, KTX_ERR_BAD_PARAMETERS);
    a->parameters = *parameters;
    // The working velocity is clamped to the new maximum, e.g. 3000 under a new maximum of 2000
    // becomes 2000.
    a->velocity = std::min(a->velocity, a->parameters.maxVelocity);
    return KTX_OK;
}

}  // namespace ketrix::linuxcnc
