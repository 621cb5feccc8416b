#include "tests/linuxcnc/linuxcnc_sim.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace linuxcnc_test {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using ketrix::linuxcnc::ReplyKind;
using ketrix::linuxcnc::RshConnection;

// The unprivileged user LinuxCNC runs as when the tests run as root (scripts/ensure-packages
// makes it).
constexpr const char* kUser = "doz-linuxcnc";
constexpr auto kStartBound = std::chrono::seconds(30);
constexpr auto kStopBound = std::chrono::seconds(15);
constexpr auto kHostLockBound = std::chrono::minutes(5);
constexpr int kReplyMs = 2000;

bool IsRoot() {
    return ::geteuid() == 0;
}

bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/bin:/bin";
    std::size_t at = 0;
    while (at <= rest.size()) {
        const std::size_t end = rest.find(':', at);
        const std::string dir = rest.substr(at, end == std::string::npos ? end : end - at);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return false;
}

// Waits until the process has ended or the bound has passed; true when it ended.
bool Reaped(pid_t pid, Clock::duration bound) {
    const auto deadline = Clock::now() + bound;
    while (Clock::now() < deadline) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD)) return true;
        // Polling an external process: it ends in its own time.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The command words that start `words` as the instance's user.
std::vector<std::string> AsUser(const std::string& home, std::vector<std::string> words) {
    std::vector<std::string> command;
    if (IsRoot()) command = {"runuser", "-u", kUser, "--"};
    command.insert(command.end(), {"env", "HOME=" + home});
    command.insert(command.end(), words.begin(), words.end());
    return command;
}

// Starts `command` in `folder` in a process group of its own, its output to `log`.
pid_t Spawn(const std::vector<std::string>& command, const std::string& folder,
            const std::string& log) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::setpgid(0, 0);
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
    }
    const int in = ::open("/dev/null", O_RDONLY);
    if (in >= 0) ::dup2(in, 0);
    std::vector<char*> argv;
    for (const auto& w : command) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

}  // namespace

bool SimInstance::Available(std::string& why) {
    if (!OnPath("linuxcnc") || !OnPath("linuxcncrsh")) {
        why = "LinuxCNC is not installed (scripts/ensure-packages installs linuxcnc-uspace)";
        return false;
    }
    if (IsRoot() && ::getpwnam(kUser) == nullptr) {
        why = std::string("no user ") + kUser +
              " to run LinuxCNC as (scripts/ensure-packages "
              "makes it)";
        return false;
    }
    return true;
}

bool SimInstance::LockHost() {
    if (hostLock_ >= 0) return true;
    // Every test program of every build on this host takes the same lock: only one LinuxCNC can
    // run. It is the kernel's, so a test program that dies lets go of it.
    const int fd = ::open("/tmp/doz-linuxcnc.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    ::fchmod(fd, 0666);
    const auto deadline = Clock::now() + kHostLockBound;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (Clock::now() > deadline) {
            ::close(fd);
            return false;
        }
        // Another test program's LinuxCNC: it ends in its own time.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    hostLock_ = fd;
    return true;
}

void SimInstance::UnlockHost() {
    if (hostLock_ >= 0) ::close(hostLock_);
    hostLock_ = -1;
}

std::string SimInstance::Start() {
    if (Running()) return {};
    if (!LockHost()) return "another LinuxCNC test held this host's lock for over 5 minutes";
    {
        RshConnection other;
        if (other.Open("127.0.0.1", kPort, kConnectPassword, kReplyMs) != ReplyKind::Closed)
            return "something already answers on port " + std::to_string(kPort) +
                   ": another LinuxCNC runs on this host";
    }
    char pattern[] = "/tmp/doz-linuxcnc-XXXXXX";
    if (!::mkdtemp(pattern)) return "cannot make a folder for LinuxCNC";
    folder_ = pattern;
    for (const char* file : {"xy.ini", "xy.hal", "sim.tbl"})
        fs::copy_file(fs::path(DOZ_LINUXCNC_SIM_DIR) / file, fs::path(folder_) / file);
    ::chmod(folder_.c_str(), 0755);
    if (IsRoot()) {
        const passwd* user = ::getpwnam(kUser);
        if (!user) return std::string("no user ") + kUser;
        for (const auto& entry : fs::recursive_directory_iterator(folder_))
            if (::chown(entry.path().c_str(), user->pw_uid, user->pw_gid) != 0)
                return "cannot hand the folder to " + std::string(kUser);
        if (::chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0)
            return "cannot hand the folder to " + std::string(kUser);
    }
    // -r keeps LinuxCNC's output on our log instead of files it removes at the end.
    group_ =
        Spawn(AsUser(folder_, {"linuxcnc", "-r", "xy.ini"}), folder_, folder_ + "/linuxcnc.log");
    if (group_ <= 0) {
        group_ = 0;
        return "cannot start linuxcnc";
    }
    // Poll until linuxcncrsh greets: its port opens a moment before it answers.
    const auto deadline = Clock::now() + kStartBound;
    while (Clock::now() < deadline) {
        RshConnection probe;
        if (probe.Open("127.0.0.1", kPort, kConnectPassword, kReplyMs) == ReplyKind::Ok) return {};
        int status = 0;
        if (::waitpid(group_, &status, WNOHANG) == group_) {
            group_ = 0;
            std::ifstream log(folder_ + "/linuxcnc.log");
            const std::string said(std::istreambuf_iterator<char>(log), {});
            Forget();
            return "linuxcnc ended while starting:\n" + said;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Stop();
    return "linuxcncrsh did not answer within 30 s";
}

bool SimInstance::Control(RshConnection& connection) {
    if (connection.Open("127.0.0.1", kPort, kConnectPassword, kReplyMs) != ReplyKind::Ok)
        return false;
    return connection.Set(std::string("enable ") + kEnablePassword, kReplyMs).kind == ReplyKind::Ok;
}

void SimInstance::Stop() {
    if (!Running()) {
        Forget();
        UnlockHost();
        return;
    }
    {
        RshConnection c;
        if (Control(c)) c.Exchange("shutdown", kReplyMs);
    }
    if (!Reaped(group_, kStopBound)) {
        ::kill(-group_, SIGTERM);
        if (!Reaped(group_, std::chrono::seconds(5))) {
            ::kill(-group_, SIGKILL);
            Reaped(group_, std::chrono::seconds(5));
        }
    }
    Forget();
    UnlockHost();
}

void SimInstance::Forget() {
    // Whatever of the instance is left (the launcher ends before its children on a kill).
    for (pid_t pid : GroupMembers()) ::kill(pid, SIGKILL);
    group_ = 0;
    // A killed LinuxCNC leaves its shared memory behind; the segments of its own user that
    // nobody holds any more are removed so the next instance starts clean.
    const uid_t owner = IsRoot() ? (::getpwnam(kUser) ? ::getpwnam(kUser)->pw_uid : 0) : ::getuid();
    shm_info info{};
    const int last = ::shmctl(0, SHM_INFO, reinterpret_cast<shmid_ds*>(&info));
    for (int index = 0; owner != 0 && index <= last; ++index) {
        shmid_ds segment{};
        const int id = ::shmctl(index, SHM_STAT, &segment);
        if (id >= 0 && segment.shm_perm.uid == owner && segment.shm_nattch == 0)
            ::shmctl(id, IPC_RMID, nullptr);
    }
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
    folder_.clear();
}

std::vector<pid_t> SimInstance::GroupMembers() const {
    std::vector<pid_t> members;
    if (group_ <= 0 && folder_.empty()) return members;
    // The launcher's process group, and what left it: LinuxCNC's realtime process starts a
    // session of its own, but keeps the folder as its home.
    const std::string home = "HOME=" + folder_;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::atoi(name.c_str());
        if (group_ > 0 && ::getpgid(pid) == group_) {
            members.push_back(pid);
            continue;
        }
        std::ifstream environment(entry.path() / "environ", std::ios::binary);
        std::string variable;
        while (std::getline(environment, variable, '\0')) {
            if (variable == home) {
                members.push_back(pid);
                break;
            }
        }
    }
    return members;
}

bool SimInstance::KillProcess(const std::string& name) {
    for (pid_t pid : GroupMembers()) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string command;
        std::getline(comm, command);
        if (command == name) return ::kill(pid, SIGKILL) == 0;
    }
    return false;
}

void SimInstance::KillAll() {
    if (!Running()) return;
    for (pid_t pid : GroupMembers()) ::kill(pid, SIGKILL);
    Reaped(group_, std::chrono::seconds(5));
    Forget();
}

int SimInstance::Halcmd(const std::string& arguments) {
    std::vector<std::string> words = {"halcmd"};
    std::size_t at = 0;
    while (at < arguments.size()) {
        const std::size_t end = arguments.find(' ', at);
        words.push_back(arguments.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    const pid_t pid = Spawn(AsUser(folder_, words), folder_, folder_ + "/halcmd.log");
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string SimInstance::Reset(Homing homing) {
    if (Running()) {
        RshConnection probe;
        if (probe.Open("127.0.0.1", kPort, kConnectPassword, kReplyMs) != ReplyKind::Ok) {
            KillAll();
        } else if (homing == Homing::Unhomed &&
                   probe.Get("joint_homed 0", 1, kReplyMs).text != "NO") {
            Stop();  // LinuxCNC forgets its homes only when it starts afresh
        }
    }
    if (!Running()) {
        if (auto error = Start(); !error.empty()) return error;
    }
    Halcmd("sets estop-pressed 0");  // the machine's e-stop button released
    RshConnection c;
    if (!Control(c)) return "cannot take control of LinuxCNC";
    // A state change just asked for may not have reached the task yet (a loaded machine): a
    // refusal is asked again until the task catches up; silence or a lost connection is not.
    const auto set = [&c](const char* command) -> std::string {
        const auto until = Clock::now() + std::chrono::seconds(10);
        for (;;) {
            const ReplyKind kind = c.Set(command, kReplyMs).kind;
            if (kind == ReplyKind::Ok) return {};
            if (kind != ReplyKind::Nak || Clock::now() > until)
                return std::string("LinuxCNC refused 'set ") + command + "'" +
                       (kind == ReplyKind::Nak ? "" : " (no answer)");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    };
    if (homing == Homing::Unhomed) {
        for (const char* command : {"estop off", "machine on", "mode manual", "enable off"}) {
            if (auto error = set(command); !error.empty()) return error;
        }
        return {};
    }
    for (const char* command : {"estop off", "machine on", "mode manual", "home -1"}) {
        if (auto error = set(command); !error.empty()) return error;
    }
    // Homing is under way when its command is acknowledged; the move home needs it done.
    const auto homedBy = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        const auto homed = c.Get("joint_homed", 0, kReplyMs);
        if (homed.kind != ReplyKind::Ok) return "LinuxCNC stopped answering";
        if (homed.text.rfind("YES YES", 0) == 0) break;
        if (Clock::now() > homedBy) return "LinuxCNC did not home";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (const char* command : {"mode mdi", "mdi G90 G0 X0 Y0"}) {
        if (auto error = set(command); !error.empty()) return error;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        const auto status = c.Get("program_status", 0, kReplyMs);
        if (status.kind != ReplyKind::Ok) return "LinuxCNC stopped answering";
        if (status.text == "IDLE") break;
        if (Clock::now() > deadline) return "LinuxCNC did not return to the origin";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!set("mode manual").empty()) return "no manual mode";
    // Control goes back to whoever enables next: the driver under test.
    c.Set("enable off", kReplyMs);
    return {};
}

}  // namespace linuxcnc_test
