// A real LinuxCNC, the XY simulation of tests/linuxcnc/sim, for the driver's tests: started in a
// folder of its own as the unprivileged user LinuxCNC insists on, reached on linuxcncrsh's fixed
// port. One instance per host at a time (fixed shared-memory keys and port): the tests holding
// one run under a ctest resource lock, and test programs of other builds on the same host wait
// for a lock file.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "lib/ketrix/linuxcnc/rsh_connection.h"

namespace linuxcnc_test {

inline constexpr std::uint16_t kPort = 5007;
inline constexpr const char* kConnectPassword = "EMC";
inline constexpr const char* kEnablePassword = "EMCTOO";

class SimInstance {
  public:
    ~SimInstance() { Stop(); }

    // Whether LinuxCNC can run here; `why` says what is missing when it cannot.
    static bool Available(std::string& why);

    // Starts the simulation and waits (bounded) until linuxcncrsh greets; "" or what failed.
    std::string Start();
    // Asks LinuxCNC to shut down; ends its processes by id when it does not within a bound.
    void Stop();
    bool Running() const { return group_ > 0; }

    // Out of e-stop, on, homed, at the origin in manual mode, with no client in control: the
    // state every test starts from. Restarts an instance that died. "" or what failed. Unhomed:
    // the same but never homed (an instance that was is started afresh), where it stands.
    enum class Homing { Homed, Unhomed };
    std::string Reset(Homing homing = Homing::Homed);

    // Kills the instance's process whose command name is `name` (e.g. "milltask"); false when
    // there is none.
    bool KillProcess(const std::string& name);
    // Kills every process of the instance at once, as a crash or a power cut would.
    void KillAll();
    // Runs halcmd with `arguments` in the instance (as its user); its exit status.
    int Halcmd(const std::string& arguments);

    // A connection of the fixture's own, greeted, enabled (it takes control) and verbose.
    bool Control(ketrix::linuxcnc::RshConnection& connection);

    const std::string& folder() const { return folder_; }

  private:
    // The instance's processes, by process group and by home folder.
    std::vector<pid_t> GroupMembers() const;
    // Ends what is left of the instance and removes its folder.
    void Forget();
    // The host's lock for a LinuxCNC instance, held from Start to Stop (waits, bounded).
    bool LockHost();
    void UnlockHost();

    std::string folder_;
    pid_t group_ = 0;  // the process group of the instance's launcher
    int hostLock_ = -1;
};

}  // namespace linuxcnc_test
