// The simulated controllers behind the KtxApi table, their parameters API and, in test builds
// (DOZ_TEST_HOOKS), their test faults.
//
// One simulator lives at a time (the last KetrixSimulator() call made it). Time is the host's
// clock: every call first brings its controller up to the clock (Axis::Advance), so motion does
// not depend on how often the program calls. A controller's axes and its point memory are made
// when first used, so a long controllers file costs little until its controllers are opened.
#include "lib/ketrix/simulator/simulator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/ketrix/api/axis_parameters.h"
#include "lib/ketrix/api/operations.h"
#include "lib/ketrix/config/controllers_file.h"
#include "lib/ketrix/simulator/axis_model.h"
#include "lib/ketrix/simulator/simulator_start.h"
#ifdef DOZ_TEST_HOOKS
#include "lib/ketrix/simulator/simulator_faults.h"
#endif

namespace {

// How far back a clock may seem to step and still be taken for one running back; a larger step
// back is a long gap forward that wrapped the 32-bit count.
constexpr std::uint32_t kLongestClockStepBackMs = 1u << 30;

using ketrix::Axis;
using ketrix::ControllerSetup;

struct Point {
    std::array<double, KTX_MAX_AXES> position{};
    std::uint32_t taught = 0;  // one bit per axis
};

struct Controller {
    explicit Controller(ControllerSetup s) : setup(std::move(s)) {}

    // The axes, made at power-up state on first use and kept from then on.
    std::vector<Axis>& Axes() {
        if (axes.empty()) {
            for (const auto& p : setup.axes) axes.emplace_back(p);
        }
        return axes;
    }

    ControllerSetup setup;
    std::vector<Axis> axes;                 // empty until first used
    std::map<std::uint32_t, Point> points;  // the taught points: survive close and reopen
    std::uint32_t lastMs = 0;               // the clock up to which the axes have been simulated

    std::int16_t handle = 0;  // 0 while closed
    std::int16_t lastError = 0;
    void* window = nullptr;  // registered for the error notification

    std::uint32_t extraDelayMs = 0;
    std::uint64_t reads = 0;                               // reads answered so far
    std::map<std::uint64_t, std::uint64_t> oneReadDelays;  // by the read's number: extra ms
    bool unresponsive = false;
};

struct Injection {
    std::uint32_t count = 0;
    std::int16_t code = 0;
};

struct Simulator {
    const KtxHost* host = nullptr;
    std::vector<Controller> controllers;  // by rising number
    std::vector<std::int32_t> openByHandle = std::vector<std::int32_t>(INT16_MAX + 1, -1);
    std::int16_t nextHandle = 1;
    std::array<Injection, KTX_OP_COUNT> injections{};

    std::uint32_t Now() const {
        return host && host->milliseconds ? host->milliseconds(host->context) : 0;
    }

    void Delay(std::uint32_t ms) const {
        if (ms > 0 && host && host->delay) host->delay(host->context, ms);
    }

    Controller* ByNumber(std::int16_t number) {
        const auto at = std::lower_bound(
            controllers.begin(), controllers.end(), number,
            [](const Controller& c, std::int16_t n) { return c.setup.number < n; });
        return at != controllers.end() && at->setup.number == number ? &*at : nullptr;
    }

    Controller* ByHandle(std::int16_t handle) {
        if (handle <= 0) return nullptr;
        const std::int32_t index = openByHandle[static_cast<std::size_t>(handle)];
        return index < 0 ? nullptr : &controllers[static_cast<std::size_t>(index)];
    }

    // A handle no controller holds, or 0 when every one is taken. Handles are not reused soon
    // after a close, so a stale one is caught.
    std::int16_t NewHandle() {
        for (std::int32_t tries = 0; tries < INT16_MAX; ++tries) {
            const std::int16_t h = nextHandle;
            nextHandle = nextHandle == INT16_MAX ? 1 : static_cast<std::int16_t>(nextHandle + 1);
            if (!ByHandle(h)) return h;
        }
        return 0;
    }

    void Hold(Controller& c, std::int16_t handle) {
        c.handle = handle;
        openByHandle[static_cast<std::size_t>(handle)] =
            static_cast<std::int32_t>(&c - controllers.data());
    }

    void Release(Controller& c) {
        if (c.handle > 0) openByHandle[static_cast<std::size_t>(c.handle)] = -1;
        c.handle = 0;
    }

    // Simulates the span from the controller's last call to the clock, once: a clock that seems
    // to run back adds nothing (and the span it went back over is not simulated again when it
    // comes forward), and a long gap is simulated whole.
    void Advance(Controller& c) {
        const std::uint32_t now = Now();
        const std::uint32_t elapsed = now - c.lastMs;  // unsigned: a wrapping clock still counts
        // A reading a little behind the last is a clock running back: it adds nothing, and the
        // anchor stays, so no span is simulated twice. Further behind than any clock runs back,
        // it is a gap of 2^31 ms or more seen through the 32-bit count: simulated whole.
        if (elapsed == 0 || -elapsed <= kLongestClockStepBackMs) return;
        c.lastMs = now;
        for (auto& axis : c.Axes()) axis.Advance(elapsed);
    }

    // The injected failure for the next call of `op`, or 0.
    std::int16_t TakeInjection(KtxOperation op) {
        Injection& i = injections[op];
        if (i.count == 0) return 0;
        --i.count;
        return i.code;
    }

    void Post(void* window, KtxOperation op, std::int16_t code) const {
        if (!window || !host || !host->post) return;
        host->post(host->context, window, KTX_ERROR_MESSAGE,
                   static_cast<std::uint32_t>(static_cast<std::int32_t>(code)),
                   reinterpret_cast<std::intptr_t>(KetrixOperationName(op)));
    }

    // Remembers the failure for KtxCheckError and posts the notification when one is registered.
    // A handle that is not open has no registration of its own: its failure goes to the windows
    // of the open controllers, except for KtxClose, which a program may call on any handle.
    std::int16_t Fail(Controller* c, KtxOperation op, std::int16_t code) {
        if (c) {
            c->lastError = code;
            Post(c->window, op, code);
            return code;
        }
        if (op == KTX_OP_CLOSE || op == KTX_OP_OPEN || op == KTX_OP_ERROR_TEXT) return code;
        std::vector<void*> told;
        for (const auto& other : controllers) {
            if (other.handle == 0 || !other.window) continue;
            if (std::find(told.begin(), told.end(), other.window) != told.end()) continue;
            told.push_back(other.window);
            Post(other.window, op, code);
        }
        return code;
    }
};

std::unique_ptr<Simulator> g_sim;

// The start of every call on a handle: injected failure, open handle, an answering controller,
// the interface delay of a read, and the controller brought up to the clock. On failure returns
// null with the code in `code`.
Controller* Enter(std::int16_t handle, KtxOperation op, bool read, std::int16_t& code) {
    Simulator& s = *g_sim;
    Controller* c = s.ByHandle(handle);
    if (const std::int16_t injected = s.TakeInjection(op)) {
        code = s.Fail(c, op, injected);
        return nullptr;
    }
    if (!c) {
        code = s.Fail(nullptr, op, KTX_ERR_BAD_HANDLE);
        return nullptr;
    }
    if (c->unresponsive) {
        code = s.Fail(c, op, KTX_ERR_NO_RESPONSE);
        return nullptr;
    }
    if (read) {
        std::uint64_t ms = std::uint64_t{c->setup.readDelayMs} + c->extraDelayMs;
        if (auto once = c->oneReadDelays.find(++c->reads); once != c->oneReadDelays.end()) {
            ms += once->second;
            c->oneReadDelays.erase(once);
        }
        s.Delay(static_cast<std::uint32_t>(std::min<std::uint64_t>(ms, UINT32_MAX)));
    }
    s.Advance(*c);
    code = KTX_OK;
    return c;
}

Axis* AxisOf(Controller& c, std::int16_t axis) {
    std::vector<Axis>& axes = c.Axes();
    if (axis < 1 || static_cast<std::size_t>(axis) > axes.size()) return nullptr;
    return &axes[static_cast<std::size_t>(axis - 1)];
}

// Enter, then the axis (1 to the axis count). On failure returns null with the code in `code`.
Axis* EnterAxis(std::int16_t handle, std::int16_t axis, KtxOperation op, bool read,
                std::int16_t& code, Controller** controller = nullptr) {
    Controller* c = Enter(handle, op, read, code);
    if (!c) return nullptr;
    Axis* a = AxisOf(*c, axis);
    if (!a) {
        code = g_sim->Fail(c, op, KTX_ERR_BAD_AXIS);
        return nullptr;
    }
    if (controller) *controller = c;
    return a;
}

std::int16_t Fail(std::int16_t handle, KtxOperation op, std::int16_t code) {
    return g_sim->Fail(g_sim->ByHandle(handle), op, code);
}

// --- The KtxApi operations -----------------------------------------------------------------

std::int16_t Open(std::int16_t number, std::int16_t, const char*) {
    // The open value and the name are reserved: every controller opens the same way.
    Simulator& s = *g_sim;
    if (const std::int16_t injected = s.TakeInjection(KTX_OP_OPEN)) return injected;
    Controller* c = s.ByNumber(number);
    if (!c) return KTX_ERR_NO_CONTROLLER;
    if (c->unresponsive) return KTX_ERR_NO_RESPONSE;
    if (c->setup.openError != 0) return c->setup.openError;
    if (c->handle != 0) return KTX_ERR_IN_USE;
    const std::int16_t handle = s.NewHandle();
    if (handle == 0) return KTX_ERR_NO_HANDLE;
    s.Advance(*c);
    s.Hold(*c, handle);
    c->lastError = 0;
    c->window = nullptr;
    return handle;
}

std::int16_t Close(std::int16_t handle) {
    Simulator& s = *g_sim;
    Controller* c = s.ByHandle(handle);
    std::int16_t code = KTX_OK;
    if (const std::int16_t injected = s.TakeInjection(KTX_OP_CLOSE))
        return s.Fail(c, KTX_OP_CLOSE, injected);
    if (!c) return KTX_ERR_BAD_HANDLE;
    if (c->unresponsive) {
        // The driver lets go of a dead connection all the same.
        code = s.Fail(c, KTX_OP_CLOSE, KTX_ERR_NO_RESPONSE);
    } else {
        s.Advance(*c);
    }
    // Nobody watches a released controller: its axes come to rest.
    for (auto& axis : c->Axes()) axis.Halt();
    s.Release(*c);
    c->window = nullptr;
    c->lastError = 0;
    return code;
}

std::int16_t GetConfiguration(std::int16_t handle, void* record) {
    std::int16_t code = KTX_OK;
    Controller* c = Enter(handle, KTX_OP_GET_CONFIGURATION, true, code);
    if (!c) return code;
    if (!record) return g_sim->Fail(c, KTX_OP_GET_CONFIGURATION, KTX_ERR_BAD_ARGUMENT);
    unsigned char bytes[KTX_CONFIG_RECORD_SIZE] = {};
    const std::int16_t number = c->setup.number;
    const auto axes = static_cast<std::int16_t>(c->Axes().size());
    const std::int16_t points = KTX_POINT_MEMORY_SIZE;
    std::memcpy(bytes + 0, &number, sizeof number);
    std::memcpy(bytes + KTX_CONFIG_AXIS_COUNT_OFFSET, &axes, sizeof axes);
    std::memcpy(bytes + 6, &points, sizeof points);
    std::memcpy(record, bytes, sizeof bytes);
    return KTX_OK;
}

template <typename Read>
std::int16_t ReadAxis(std::int16_t handle, std::int16_t axis, KtxOperation op, double* out,
                      Read read) {
    std::int16_t code = KTX_OK;
    Controller* c = nullptr;
    Axis* a = EnterAxis(handle, axis, op, true, code, &c);
    if (!a) return code;
    if (!out) return g_sim->Fail(c, op, KTX_ERR_BAD_ARGUMENT);
    *out = read(*a);
    return KTX_OK;
}

std::int16_t GetPosition(std::int16_t handle, std::int16_t axis, double* position) {
    return ReadAxis(handle, axis, KTX_OP_GET_POSITION, position,
                    [](const Axis& a) { return a.ActualPosition(); });
}

std::int16_t GetVelocity(std::int16_t handle, std::int16_t axis, double* velocity) {
    return ReadAxis(handle, axis, KTX_OP_GET_VELOCITY, velocity,
                    [](const Axis& a) { return a.ProgrammedVelocity(); });
}

std::int16_t GetFollowingError(std::int16_t handle, std::int16_t axis, double* error) {
    return ReadAxis(handle, axis, KTX_OP_GET_FOLLOWING_ERROR, error,
                    [](const Axis& a) { return a.FollowingError(); });
}

std::int16_t SetVelocity(std::int16_t handle, std::int16_t axis, double velocity) {
    std::int16_t code = KTX_OK;
    Axis* a = EnterAxis(handle, axis, KTX_OP_SET_VELOCITY, false, code);
    if (!a) return code;
    if (!std::isfinite(velocity) || velocity < 0.0)
        return Fail(handle, KTX_OP_SET_VELOCITY, KTX_ERR_BAD_VALUE);
    a->SetProgrammedVelocity(velocity);
    return KTX_OK;
}

std::int16_t SetOperatingMode(std::int16_t handle, std::int16_t axis, std::int16_t,
                              std::int16_t mode) {
    std::int16_t code = KTX_OK;
    Axis* a = EnterAxis(handle, axis, KTX_OP_SET_OPERATING_MODE, false, code);
    if (!a) return code;
    if (mode != KTX_MODE_JOG && mode != KTX_MODE_POINT)
        return Fail(handle, KTX_OP_SET_OPERATING_MODE, KTX_ERR_BAD_ARGUMENT);
    a->SetMode(mode);
    return KTX_OK;
}

std::int16_t SetDirection(std::int16_t handle, std::int16_t axis, std::int16_t direction) {
    std::int16_t code = KTX_OK;
    Axis* a = EnterAxis(handle, axis, KTX_OP_SET_DIRECTION, false, code);
    if (!a) return code;
    if (a->Mode() != KTX_MODE_JOG) return Fail(handle, KTX_OP_SET_DIRECTION, KTX_ERR_WRONG_MODE);
    if (direction != KTX_DIR_FORWARD && direction != KTX_DIR_REVERSE)
        return Fail(handle, KTX_OP_SET_DIRECTION, KTX_ERR_BAD_ARGUMENT);
    a->SetDirection(direction);
    return KTX_OK;
}

std::int16_t Go(std::int16_t handle, std::int16_t axis) {
    std::int16_t code = KTX_OK;
    Axis* a = EnterAxis(handle, axis, KTX_OP_GO, false, code);
    if (!a) return code;
    if (a->Mode() != KTX_MODE_JOG) return Fail(handle, KTX_OP_GO, KTX_ERR_WRONG_MODE);
    a->Go();  // a switched-off axis takes the command and does not move
    return KTX_OK;
}

std::uint32_t GetStatus(std::int16_t handle, std::int16_t axis) {
    std::int16_t code = KTX_OK;
    Axis* a = EnterAxis(handle, axis, KTX_OP_GET_STATUS, true, code);
    return a ? a->Status() : 0;  // a failed read shows no condition; KtxCheckError tells why
}

std::int16_t DecodeStatus(std::int16_t handle, std::uint32_t status, std::int16_t condition) {
    std::int16_t code = KTX_OK;
    Controller* c = Enter(handle, KTX_OP_DECODE_STATUS, false, code);
    if (!c) return code;
    std::uint32_t bits = 0;
    switch (condition) {
        case KTX_COND_ENABLED:
            bits = ketrix::kStatusEnabled;
            break;
        case KTX_COND_MOVING:
            bits = ketrix::kStatusMoving;
            break;
        case KTX_COND_AT_TARGET:
            bits = ketrix::kStatusAtTarget;
            break;
        case KTX_COND_FAULT:
            bits = ketrix::kStatusFault;
            break;
        case KTX_COND_LOW_LIMIT:
            bits = ketrix::kStatusLowLimit;
            break;
        case KTX_COND_HIGH_LIMIT:
            bits = ketrix::kStatusHighLimit;
            break;
        case KTX_COND_ALERT:
            bits = ketrix::kStatusFault | ketrix::kStatusLowLimit | ketrix::kStatusHighLimit;
            break;
        case KTX_COND_JOG_MODE:
            bits = ketrix::kStatusJogMode;
            break;
        case KTX_COND_POINT_MODE:
            bits = ketrix::kStatusPointMode;
            break;
        default:
            return g_sim->Fail(c, KTX_OP_DECODE_STATUS, KTX_ERR_BAD_ARGUMENT);
    }
    return (status & bits) != 0 ? 1 : 0;
}

std::int16_t CheckError(std::int16_t handle) {
    Simulator& s = *g_sim;
    Controller* c = s.ByHandle(handle);
    // A failing check reports its own failure and keeps any earlier error for the next check.
    if (const std::int16_t injected = s.TakeInjection(KTX_OP_CHECK_ERROR)) return injected;
    if (!c) return KTX_ERR_BAD_HANDLE;
    if (c->unresponsive) return KTX_ERR_NO_RESPONSE;
    const std::int16_t last = c->lastError;
    c->lastError = KTX_OK;
    return last;
}

std::int16_t EnableAxis(std::int16_t handle, std::int16_t axis, std::int16_t enable) {
    std::int16_t code = KTX_OK;
    Axis* a = EnterAxis(handle, axis, KTX_OP_ENABLE_AXIS, false, code);
    if (!a) return code;
    if (enable == 1) {
        a->Enable();
    } else if (enable == 0) {
        a->Disable();
    } else {
        return Fail(handle, KTX_OP_ENABLE_AXIS, KTX_ERR_BAD_ARGUMENT);
    }
    return KTX_OK;
}

std::int16_t HaltAxis(std::int16_t handle, std::int16_t axis) {
    std::int16_t code = KTX_OK;
    Axis* a = EnterAxis(handle, axis, KTX_OP_HALT_AXIS, false, code);
    if (!a) return code;
    a->Halt();
    return KTX_OK;
}

std::int16_t Stop(std::int16_t handle, std::int16_t axis) {
    std::int16_t code = KTX_OK;
    Controller* c = Enter(handle, KTX_OP_STOP, false, code);
    if (!c) return code;
    if (axis == 0) {
        for (auto& a : c->Axes()) a.Halt();
        return KTX_OK;
    }
    Axis* a = AxisOf(*c, axis);
    if (!a) return g_sim->Fail(c, KTX_OP_STOP, KTX_ERR_BAD_AXIS);
    a->Halt();
    return KTX_OK;
}

std::int16_t SetPosition(std::int16_t handle, std::int16_t axis, double position) {
    std::int16_t code = KTX_OK;
    Axis* a = EnterAxis(handle, axis, KTX_OP_SET_POSITION, false, code);
    if (!a) return code;
    if (!(std::fabs(position) <= KTX_POSITION_LIMIT))  // NaN fails too
        return Fail(handle, KTX_OP_SET_POSITION, KTX_ERR_BAD_VALUE);
    a->Redefine(position);
    return KTX_OK;
}

std::int16_t LearnPoint(std::int16_t handle, std::int16_t axis, std::uint32_t index,
                        std::int16_t value) {
    std::int16_t code = KTX_OK;
    Controller* c = Enter(handle, KTX_OP_LEARN_POINT, false, code);
    if (!c) return code;
    if (axis != 0 && !AxisOf(*c, axis)) return g_sim->Fail(c, KTX_OP_LEARN_POINT, KTX_ERR_BAD_AXIS);
    if (index >= KTX_POINT_MEMORY_SIZE)
        return g_sim->Fail(c, KTX_OP_LEARN_POINT, KTX_ERR_BAD_POINT_INDEX);
    if (value != KTX_LEARN_CURRENT) return g_sim->Fail(c, KTX_OP_LEARN_POINT, KTX_ERR_BAD_ARGUMENT);
    Point& p = c->points[index];
    std::vector<Axis>& axes = c->Axes();
    for (std::size_t i = 0; i < axes.size(); ++i) {
        if (axis != 0 && i != static_cast<std::size_t>(axis - 1)) continue;
        p.position[i] = axes[i].ActualPosition();
        p.taught |= 1u << i;
    }
    return KTX_OK;
}

std::int16_t MoveToPoint(std::int16_t handle, std::int16_t axis, std::uint32_t index) {
    std::int16_t code = KTX_OK;
    Controller* c = nullptr;
    Axis* a = EnterAxis(handle, axis, KTX_OP_MOVE_TO_POINT, false, code, &c);
    if (!a) return code;
    if (index >= KTX_POINT_MEMORY_SIZE)
        return g_sim->Fail(c, KTX_OP_MOVE_TO_POINT, KTX_ERR_BAD_POINT_INDEX);
    if (a->Mode() != KTX_MODE_POINT)
        return g_sim->Fail(c, KTX_OP_MOVE_TO_POINT, KTX_ERR_WRONG_MODE);
    const auto taught = c->points.find(index);
    const auto i = static_cast<std::size_t>(axis - 1);
    if (taught == c->points.end() || (taught->second.taught & (1u << i)) == 0)
        return g_sim->Fail(c, KTX_OP_MOVE_TO_POINT, KTX_ERR_POINT_NOT_TAUGHT);
    const Point& p = taught->second;
    // At velocity 0 the move would never arrive, and playback would wait for it for ever.
    if (a->ProgrammedVelocity() == 0.0 && p.position[i] != a->CommandPosition())
        return g_sim->Fail(c, KTX_OP_MOVE_TO_POINT, KTX_ERR_BAD_VALUE);
    a->MoveTo(p.position[i]);
    return KTX_OK;
}

std::int16_t Reset(std::int16_t handle, std::int16_t) {
    std::int16_t code = KTX_OK;
    Controller* c = Enter(handle, KTX_OP_RESET, false, code);
    if (!c) return code;
    for (auto& a : c->Axes()) {
        a.Abort();
        a.ClearFault();
    }
    c->lastError = KTX_OK;
    return KTX_OK;
}

std::int16_t ErrorNotify(void* window, std::int16_t handle, std::int16_t value) {
    std::int16_t code = KTX_OK;
    Controller* c = Enter(handle, KTX_OP_ERROR_NOTIFY, false, code);
    if (!c) return code;
    if (value == KTX_NOTIFY_POST) {
        c->window = window;
    } else if (value == KTX_NOTIFY_NONE) {
        c->window = nullptr;
    } else {
        return g_sim->Fail(c, KTX_OP_ERROR_NOTIFY, KTX_ERR_BAD_ARGUMENT);
    }
    return KTX_OK;
}

const char* KnownErrorText(std::int16_t code) {
    switch (code) {
        case KTX_OK:
            return "No error.";
        case KTX_ERR_BAD_HANDLE:
            return "The controller handle is not open.";
        case KTX_ERR_NO_CONTROLLER:
            return "No controller is installed under this number.";
        case KTX_ERR_IN_USE:
            return "The controller is already open.";
        case KTX_ERR_BAD_AXIS:
            return "The controller has no such axis.";
        case KTX_ERR_WRONG_MODE:
            return "The axis is not in the operating mode that the command needs.";
        case KTX_ERR_BAD_POINT_INDEX:
            return "The point index is beyond the point memory.";
        case KTX_ERR_POINT_NOT_TAUGHT:
            return "The point has not been taught.";
        case KTX_ERR_BAD_VALUE:
            return "The velocity or position is negative, not a number, beyond the axis's range, "
                   "or "
                   "0 for a move.";
        case KTX_ERR_BAD_ARGUMENT:
            return "An argument is out of range.";
        case KTX_ERR_NO_RESPONSE:
            return "The controller does not respond; the connection is lost.";
        case KTX_ERR_DRIVER_NOT_LOADED:
            return "The controller's interface driver is not loaded.";
        case KTX_ERR_BAD_PARAMETERS:
            return "The axis parameters are out of range.";
        case KTX_ERR_NO_HANDLE:
            return "No controller handle is free.";
        default:
            return nullptr;
    }
}

std::int16_t ErrorText(std::int16_t code, char* buffer, std::int16_t size) {
    if (buffer && size > 0) buffer[0] = '\0';
    if (const std::int16_t injected = g_sim->TakeInjection(KTX_OP_ERROR_TEXT)) return injected;
    if (!buffer || size <= 0) return KTX_ERR_BAD_ARGUMENT;
    const auto room = static_cast<std::size_t>(size);
    if (const char* text = KnownErrorText(code)) {
        std::snprintf(buffer, room, "%s", text);
    } else {
        std::snprintf(buffer, room, "Unknown error code %d.", code);
    }
    return KTX_OK;
}

// --- What the dialog library needs: the controller list and axis parameters -----------------

std::int16_t ConfigurationProblems(char* buffer, std::int16_t size) {
    return ketrix::ConfigurationProblems(buffer, size);
}

std::int16_t ControllerCount() {
    // At most 32767: the controllers file installs no more.
    return static_cast<std::int16_t>(g_sim->controllers.size());
}

std::int16_t ControllerAt(std::int16_t index, KtxControllerInfo* info) {
    if (index < 0 || static_cast<std::size_t>(index) >= g_sim->controllers.size() || !info)
        return KTX_ERR_BAD_ARGUMENT;
    const ControllerSetup& setup = g_sim->controllers[static_cast<std::size_t>(index)].setup;
    info->number = setup.number;
    info->axisCount = static_cast<std::int16_t>(setup.axes.size());
    info->openError = setup.openError;
    info->readDelayMs = setup.readDelayMs;
    std::snprintf(info->model, sizeof info->model, "%s", setup.model.c_str());
    return KTX_OK;
}

std::int16_t ControllerNumber(std::int16_t handle) {
    const Controller* c = g_sim->ByHandle(handle);
    return c ? c->setup.number : static_cast<std::int16_t>(KTX_ERR_BAD_HANDLE);
}

std::int16_t GetAxisParameters(std::int16_t handle, std::int16_t axis,
                               KtxAxisParameters* parameters) {
    std::int16_t code = KTX_OK;
    Controller* c = nullptr;
    Axis* a = EnterAxis(handle, axis, KTX_OP_GET_AXIS_PARAMETERS, true, code, &c);
    if (!a) return code;
    if (!parameters) return g_sim->Fail(c, KTX_OP_GET_AXIS_PARAMETERS, KTX_ERR_BAD_ARGUMENT);
    *parameters = a->Parameters();
    return KTX_OK;
}

std::int16_t SetAxisParameters(std::int16_t handle, std::int16_t axis,
                               const KtxAxisParameters* parameters) {
    std::int16_t code = KTX_OK;
    Controller* c = nullptr;
    Axis* a = EnterAxis(handle, axis, KTX_OP_SET_AXIS_PARAMETERS, false, code, &c);
    if (!a) return code;
    if (!parameters || !ketrix::ValidParameters(*parameters))
        return g_sim->Fail(c, KTX_OP_SET_AXIS_PARAMETERS, KTX_ERR_BAD_PARAMETERS);
    a->SetParameters(*parameters);
    return KTX_OK;
}

// Each member bound to the function of its name above.
constexpr KtxApi kTable = {
#define KTX_OPERATION(Name, ENUM, ordinal, result, parameters, arguments) .Name = Name,
#include "lib/ketrix/api/ketrix_operations.def"
};

#ifdef DOZ_TEST_HOOKS
// The test faults name controllers by number, open or not.
Controller* ControllerNumbered(std::int16_t number) {
    return g_sim ? g_sim->ByNumber(number) : nullptr;
}
#endif

}  // namespace

const KtxApi* ketrix::StartSimulator(const KtxHost* host, std::vector<ControllerSetup> setups) {
    g_sim = std::make_unique<Simulator>();
    g_sim->host = host;
    const std::uint32_t now = g_sim->Now();
    for (auto& setup : setups) {
        if (setup.driver != ketrix::Driver::Simulator) continue;
        g_sim->controllers.emplace_back(std::move(setup));
        g_sim->controllers.back().lastMs = now;
    }
    return &kTable;
}

const KtxApi* KetrixSimulator(const KtxHost* host) {
    return ketrix::StartSimulator(host, ketrix::ReadControllersFile());
}

void KetrixEndSimulator(void) {
    g_sim.reset();
}

// --- Test faults (test builds only) -----------------------------------------------------------
#ifdef DOZ_TEST_HOOKS

int16_t KetrixFailNextCalls(KtxOperation operation, uint32_t count, int16_t code) {
    if (!g_sim || operation < 0 || operation >= KTX_OP_COUNT || code >= 0)
        return KTX_ERR_BAD_ARGUMENT;
    g_sim->injections[operation] = Injection{count, code};
    return KTX_OK;
}

int16_t KetrixFreezeAxis(int16_t controller, int16_t axis, int32_t frozen) {
    Controller* c = ControllerNumbered(controller);
    if (!c) return KTX_ERR_NO_CONTROLLER;
    Axis* a = AxisOf(*c, axis);
    if (!a) return KTX_ERR_BAD_AXIS;
    g_sim->Advance(*c);  // the freeze starts now, not back at the last call
    a->SetFrozen(frozen != 0);
    return KTX_OK;
}

int16_t KetrixSetFollowingErrorOffset(int16_t controller, int16_t axis, double offset) {
    Controller* c = ControllerNumbered(controller);
    if (!c) return KTX_ERR_NO_CONTROLLER;
    Axis* a = AxisOf(*c, axis);
    if (!a) return KTX_ERR_BAD_AXIS;
    if (!std::isfinite(offset)) return KTX_ERR_BAD_VALUE;
    g_sim->Advance(*c);
    a->SetFollowingErrorOffset(offset);
    return KTX_OK;
}

int16_t KetrixSetExtraReadDelay(int16_t controller, uint32_t milliseconds) {
    Controller* c = ControllerNumbered(controller);
    if (!c) return KTX_ERR_NO_CONTROLLER;
    c->extraDelayMs = milliseconds;
    return KTX_OK;
}

int16_t KetrixDelayRead(int16_t controller, uint32_t readNumber, uint32_t milliseconds) {
    Controller* c = ControllerNumbered(controller);
    if (!c) return KTX_ERR_NO_CONTROLLER;
    if (readNumber == 0) return KTX_ERR_BAD_ARGUMENT;
    c->oneReadDelays[c->reads + readNumber] += milliseconds;
    return KTX_OK;
}

int16_t KetrixSetUnresponsive(int16_t controller, int32_t unresponsive) {
    Controller* c = ControllerNumbered(controller);
    if (!c) return KTX_ERR_NO_CONTROLLER;
    c->unresponsive = unresponsive != 0;
    return KTX_OK;
}

void KetrixClearFaults(void) {
    if (!g_sim) return;
    g_sim->injections = {};
    for (auto& c : g_sim->controllers) {
        g_sim->Advance(c);
        c.extraDelayMs = 0;
        c.oneReadDelays.clear();
        c.unresponsive = false;
        for (auto& a : c.Axes()) {
            a.SetFrozen(false);
            a.SetFollowingErrorOffset(0.0);
        }
    }
}

int16_t KetrixAxisSnapshot(int16_t controller, int16_t axis, KtxAxisSnapshot* snapshot) {
    Controller* c = ControllerNumbered(controller);
    if (!c) return KTX_ERR_NO_CONTROLLER;
    Axis* a = AxisOf(*c, axis);
    if (!a) return KTX_ERR_BAD_AXIS;
    if (!snapshot) return KTX_ERR_BAD_ARGUMENT;
    g_sim->Advance(*c);
    snapshot->commandPosition = a->CommandPosition();
    snapshot->actualPosition = a->ActualPosition();
    snapshot->commandVelocity = a->CommandVelocity();
    snapshot->programmedVelocity = a->ProgrammedVelocity();
    snapshot->followingError = a->FollowingError();
    snapshot->enabled = a->Enabled();
    snapshot->faulted = a->Faulted();
    snapshot->moving = a->Moving();
    snapshot->mode = a->Mode();
    snapshot->direction = a->Direction();
    return KTX_OK;
}

#endif  // DOZ_TEST_HOOKS
