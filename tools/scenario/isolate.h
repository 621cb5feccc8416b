// Runs a body in a child process with its own scratch folder, so that a run that crashes or hangs
// still ends, and leaves nothing behind.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace scenario {

// A new, empty folder under the system's temporary folder, removed with everything in it when
// the object goes.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

struct IsolatedResult {
    enum class End { Exited, Crashed, TimedOut, Interrupted } end = End::Exited;
    // The exit status; for a crash what ended the child (a signal; on Windows an exception
    // code); for an interrupt the signal (on Windows the signal that stands for the console event).
    int status = 0;
};

// What ended a crashed run, for a message: "signal 9", or on Windows "exception 0xC0000005".
std::string CrashCause(int status);

// Runs `body(scratch)` in a child process; its return value is the child's exit status. The
// child is killed when it runs longer than `timeoutMs` (0: no limit) or when this process is
// interrupted (SIGINT, SIGTERM, SIGHUP; on Windows the console's Ctrl+C, Ctrl+Break and close).
// However the child ends, the scratch folder is removed before this returns.
// On POSIX systems the child is a fork. Windows has none: there the child is this program started
// again with the same command line, the scratch folder in its environment, and RunIsolated in it
// runs `body` at once and ends the process with its value. So on Windows the call must be reached
// again, the same way, by the same command line.
IsolatedResult RunIsolated(const std::function<int(const std::filesystem::path& scratch)>& body,
                           int timeoutMs);

}  // namespace scenario
