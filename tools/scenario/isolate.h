// Runs a body in a child process with its own scratch folder, so that a run that crashes or hangs
// still ends, and leaves nothing behind.
#pragma once

#include <filesystem>
#include <functional>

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
    int status = 0;  // the exit status, or the signal that ended the child
};

// Runs `body(scratch)` in a child process; its return value is the child's exit status. The
// child is killed when it runs longer than `timeoutMs` (0: no limit) or when this process is
// interrupted (SIGINT, SIGTERM, SIGHUP). However the child ends, the scratch folder is removed
// before this returns.
IsolatedResult RunIsolated(const std::function<int(const std::filesystem::path& scratch)>& body,
                           int timeoutMs);

}  // namespace scenario
