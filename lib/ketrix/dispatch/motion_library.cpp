// Routes each call to the implementation behind its controller: the simulator or one LinuxCNC
// driver per machine. The table hands out handles of its own and maps each to the
// implementation's handle, so two implementations never hand out the same number.
#include "lib/ketrix/dispatch/motion_library.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "lib/ketrix/config/controllers_file.h"
#include "lib/ketrix/linuxcnc/machine.h"
#include "lib/ketrix/simulator/simulator.h"
#include "lib/ketrix/simulator/simulator_start.h"

namespace {

using ketrix::linuxcnc::Machine;

// Where a handle of this table leads. A machine route leaves `inner` at 0, since a Machine holds
// at most one open connection and its calls take no handle; a simulator route keeps the
// simulator's own handle there.
struct Route {
    Machine* machine = nullptr;  // null: the simulator, under `inner`
    std::int16_t inner = 0;
};

// Everything one start holds; it exists only when at least one LinuxCNC machine is declared, and
// `routes` is the only record of which handles are open.
struct Library {
    const KtxApi* sim = nullptr;
    std::vector<std::unique_ptr<Machine>> machines;  // by rising number
    std::vector<KtxControllerInfo> controllers;      // every installed one, by rising number
    std::map<std::int16_t, Route> routes;            // by the handle this table handed out
    std::int16_t nextHandle = 1;
};

// Null when no machine is declared: KetrixMotionLibrary then returns the simulator's table, and
// the functions below, reachable only through kTable, are not called.
std::unique_ptr<Library> g_library;

// A null result means the number belongs to no machine, and Open leaves it to the simulator to
// accept or reject.
Machine* MachineNumbered(std::int16_t number) {
    for (auto& m : g_library->machines) {
        if (m->Setup().number == number) return m.get();
    }
    return nullptr;
}

// The pointer stays valid only until that handle's route is erased.
const Route* Find(std::int16_t handle) {
    const auto at = g_library->routes.find(handle);
    return at == g_library->routes.end() ? nullptr : &at->second;
}

// A handle no open controller holds; the simulator's own number when it is free, so a run
// that opens only simulated controllers sees the handles it always saw. Not reused soon after a
// close, so a stale one is caught.
std::int16_t NewHandle(std::int16_t preferred) {
    Library& l = *g_library;
    // Only the simulator path passes a preferred value; machines pass 0. Example: the simulator
    // opens a controller as its handle 1 and no route holds 1, so this table hands out 1 as well.
    if (preferred > 0 && !Find(preferred)) return preferred;
    // INT16_MAX tries visit every value from 1 to 32767 once; if all are held, 0 comes back and
    // Open turns it into KTX_ERR_NO_HANDLE.
    for (std::int32_t tries = 0; tries < INT16_MAX; ++tries) {
        const std::int16_t h = l.nextHandle;
        // The counter wraps from 32767 back to 1, never reaching 0 or a negative value.
        l.nextHandle = l.nextHandle == INT16_MAX ? 1 : static_cast<std::int16_t>(l.nextHandle + 1);
        if (!Find(h)) return h;
    }
    return 0;
}

// A call on a handle: to the driver of its machine, or to the simulator under its own handle. A
// handle not open goes to the simulator as 0, which fails it as a handle not open.
#define ROUTE(handle, simCall, machineCall)                    \
    do {                                                       \
        const Route* r = Find(handle);                         \
        const std::int16_t h = r ? r->inner : std::int16_t{0}; \
        if (r && r->machine) return r->machine->machineCall;   \
        return g_library->sim->simCall;                        \
    } while (false)

// A machine connects before a handle is taken, so a failed connection costs no handle and its code
// is Open's result.
std::int16_t Open(std::int16_t controller, std::int16_t openMode, const char* name) {
    if (Machine* m = MachineNumbered(controller)) {
        const std::int16_t code = m->Open();
        if (code != KTX_OK) return code;
        const std::int16_t handle = NewHandle(0);
        // The connection just made is closed again so the machine is not left open with no route
        // to it.
        if (handle == 0) {
            m->Close();
            return KTX_ERR_NO_HANDLE;
        }
        g_library->routes[handle] = Route{m, 0};
        return handle;
    }
    const std::int16_t inner = g_library->sim->Open(controller, openMode, name);
    // A result of 0 or below is the simulator's error code, passed on unchanged.
    if (inner <= 0) return inner;
    const std::int16_t handle = NewHandle(inner);
    if (handle == 0) {
        g_library->sim->Close(inner);
        return KTX_ERR_NO_HANDLE;
    }
    g_library->routes[handle] = Route{nullptr, inner};
    return handle;
}

std::int16_t Close(std::int16_t handle) {
    const Route* r = Find(handle);
    // An unknown handle goes to the simulator as 0, so it reports and records the not-open error
    // as it does for its own handles.
    if (!r) return g_library->sim->Close(0);
    // Copied first, since erasing the map entry would leave `r` dangling.
    const Route route = *r;
    g_library->routes.erase(handle);
    return route.machine ? route.machine->Close() : g_library->sim->Close(route.inner);
}

// Each forwarding function from here on has this shape: the machine's call takes no handle, the
// simulator's takes the inner one.
std::int16_t GetConfiguration(std::int16_t handle, void* record) {
    ROUTE(handle, GetConfiguration(h, record), GetConfiguration(record));
}
std::int16_t GetPosition(std::int16_t handle, std::int16_t axis, double* position) {
    ROUTE(handle, GetPosition(h, axis, position), GetPosition(axis, position));
}
std::int16_t GetVelocity(std::int16_t handle, std::int16_t axis, double* velocity) {
    ROUTE(handle, GetVelocity(h, axis, velocity), GetVelocity(axis, velocity));
}
std::int16_t GetFollowingError(std::int16_t handle, std::int16_t axis, double* error) {
    ROUTE(handle, GetFollowingError(h, axis, error), GetFollowingError(axis, error));
}
std::int16_t SetVelocity(std::int16_t handle, std::int16_t axis, double velocity) {
    ROUTE(handle, SetVelocity(h, axis, velocity), SetVelocity(axis, velocity));
}
std::int16_t SetOperatingMode(std::int16_t handle, std::int16_t axis, std::int16_t reserved,
                              std::int16_t mode) {
    // The reserved argument goes to the simulator only, as Reset's does below.
    ROUTE(handle, SetOperatingMode(h, axis, reserved, mode), SetOperatingMode(axis, mode));
}
std::int16_t SetDirection(std::int16_t handle, std::int16_t axis, std::int16_t direction) {
    ROUTE(handle, SetDirection(h, axis, direction), SetDirection(axis, direction));
}
std::int16_t Go(std::int16_t handle, std::int16_t axis) {
    ROUTE(handle, Go(h, axis), Go(axis));
}
std::uint32_t GetStatus(std::int16_t handle, std::int16_t axis) {
    ROUTE(handle, GetStatus(h, axis), GetStatus(axis));
}
std::int16_t DecodeStatus(std::int16_t handle, std::uint32_t status, std::int16_t condition) {
    ROUTE(handle, DecodeStatus(h, status, condition), DecodeStatus(status, condition));
}
std::int16_t CheckError(std::int16_t handle) {
    ROUTE(handle, CheckError(h), CheckError());
}
std::int16_t EnableAxis(std::int16_t handle, std::int16_t axis, std::int16_t enable) {
    ROUTE(handle, EnableAxis(h, axis, enable), EnableAxis(axis, enable));
}
std::int16_t HaltAxis(std::int16_t handle, std::int16_t axis) {
    ROUTE(handle, HaltAxis(h, axis), HaltAxis(axis));
}
std::int16_t Stop(std::int16_t handle, std::int16_t axis) {
    ROUTE(handle, Stop(h, axis), Stop(axis));
}
std::int16_t SetPosition(std::int16_t handle, std::int16_t axis, double position) {
    ROUTE(handle, SetPosition(h, axis, position), SetPosition(axis, position));
}
std::int16_t LearnPoint(std::int16_t handle, std::int16_t axis, std::uint32_t index,
                        std::int16_t value) {
    ROUTE(handle, LearnPoint(h, axis, index, value), LearnPoint(axis, index, value));
}
std::int16_t MoveToPoint(std::int16_t handle, std::int16_t axis, std::uint32_t index) {
    ROUTE(handle, MoveToPoint(h, axis, index), MoveToPoint(axis, index));
}
std::int16_t Reset(std::int16_t handle, std::int16_t reserved) {
    ROUTE(handle, Reset(h, reserved), Reset());
}
std::int16_t ErrorNotify(void* window, std::int16_t handle, std::int16_t value) {
    ROUTE(handle, ErrorNotify(window, h, value), ErrorNotify(window, value));
}

std::int16_t ErrorText(std::int16_t code, char* buffer, std::int16_t size) {
    // KTX_ERR_MACHINE is the only code whose text comes from a machine; every other code, and a
    // call with no buffer or no room, is the simulator's to describe.
    if (code != KTX_ERR_MACHINE || !buffer || size <= 0)
        return g_library->sim->ErrorText(code, buffer, size);
    // The message of the machine that spoke last.
    const Machine* latest = nullptr;
    for (const auto& m : g_library->machines) {
        // Serials come from one counter shared by all machines, so the largest is the latest.
        // Example: one machine spoke at serial 4, another at serial 7; the second one's text is
        // returned.
        if (!latest || m->MessageSerial() > latest->MessageSerial()) latest = m.get();
    }
    const std::string message = latest && !latest->MachineMessage().empty()
                                    ? latest->MachineMessage()
                                    : "The machine stopped or refused a command.";
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", message.c_str());
    return KTX_OK;
}

std::int16_t ControllerCount() {
    return static_cast<std::int16_t>(g_library->controllers.size());
}

std::int16_t ConfigurationProblems(char* buffer, std::int16_t size) {
    return ketrix::ConfigurationProblems(buffer, size);
}

// `index` is a position in the list sorted by number, from 0 to ControllerCount() - 1, not a
// controller number.
std::int16_t ControllerAt(std::int16_t index, KtxControllerInfo* info) {
    if (index < 0 || static_cast<std::size_t>(index) >= g_library->controllers.size() || !info)
        return KTX_ERR_BAD_ARGUMENT;
    *info = g_library->controllers[static_cast<std::size_t>(index)];
    return KTX_OK;
}

std::int16_t ControllerNumber(std::int16_t handle) {
    const Route* r = Find(handle);
    // A handle not open fails here directly instead of going to the simulator.
    if (!r) return KTX_ERR_BAD_HANDLE;
    return r->machine ? r->machine->Setup().number : g_library->sim->ControllerNumber(r->inner);
}

std::int16_t GetAxisParameters(std::int16_t handle, std::int16_t axis,
                               KtxAxisParameters* parameters) {
    ROUTE(handle, GetAxisParameters(h, axis, parameters), GetAxisParameters(axis, parameters));
}
std::int16_t SetAxisParameters(std::int16_t handle, std::int16_t axis,
                               const KtxAxisParameters* parameters) {
    ROUTE(handle, SetAxisParameters(h, axis, parameters), SetAxisParameters(axis, parameters));
}

#undef ROUTE

// Each KTX_OPERATION line of the .def file sets the member of that name to the function of the
// same name above, so every listed operation needs a function here with a matching signature.
constexpr KtxApi kTable = {
#define KTX_OPERATION(Name, ENUM, ordinal, result, parameters, arguments) .Name = Name,
#include "lib/ketrix/api/ketrix_operations.def"
};

}  // namespace

const KtxApi* KetrixMotionLibrary(const KtxHost* host) {
    // Whatever an earlier start left open is closed first, so its handles no longer work.
    KetrixEndMotionLibrary();
    std::vector<ketrix::ControllerSetup> setups = ketrix::ReadControllersFile();
    auto library = std::make_unique<Library>();
    for (const auto& setup : setups) {
        if (setup.driver == ketrix::Driver::LinuxCnc)
            library->machines.push_back(std::make_unique<Machine>(setup, host));
    }
    library->sim = ketrix::StartSimulator(host, std::move(setups));
    // g_library was reset above and stays null here, so the simulator's table serves every call
    // directly.
    if (library->machines.empty()) return library->sim;  // nothing to route

    // The simulator's controllers, read through its own table, are merged with one entry per
    // machine built from its setup.
    for (std::int16_t i = 0; i < library->sim->ControllerCount(); ++i) {
        KtxControllerInfo info{};
        if (library->sim->ControllerAt(i, &info) == KTX_OK) library->controllers.push_back(info);
    }
    for (const auto& m : library->machines) {
        KtxControllerInfo info{};
        info.number = m->Setup().number;
        info.axisCount = static_cast<std::int16_t>(m->Setup().axes.size());
        info.openError = m->Setup().openError;
        std::snprintf(info.model, sizeof info.model, "%s", m->Setup().model.c_str());
        library->controllers.push_back(info);
    }
    std::sort(
        library->controllers.begin(), library->controllers.end(),
        [](const KtxControllerInfo& a, const KtxControllerInfo& b) { return a.number < b.number; });
    // Published only once complete, just before kTable is returned.
    g_library = std::move(library);
    return &kTable;
}

// Closing a machine's route sends its stop commands first; the simulator is ended even when
// g_library is null, which covers a start that returned the simulator's table.
void KetrixEndMotionLibrary(void) {
    if (g_library) {
        for (const auto& [handle, route] : g_library->routes) {
            if (route.machine) route.machine->Close();
        }
        g_library.reset();
    }
    KetrixEndSimulator();
}
