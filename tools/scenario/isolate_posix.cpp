/*
 * Runs a body in a forked child that shares a scratch folder made beforehand, while the parent
 * catches interrupts and waits. The scratch folder, a stdio flush and the interrupt guard all come
 * before the fork, so the child sees the path and no buffered output is written twice.
 * WaitForChild returns when the child ends, the time runs out or an interrupt arrives; RunIsolated
 * then kills the child if it is still running, reaps it, and classifies how it ended. The guard's
 * destructor restores the previous handlers on return.
 */
#include "tools/scenario/isolate.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

namespace scenario {

namespace {

// Holds the number of the last caught signal; 0 means none has arrived since the guard was made.
volatile sig_atomic_t gInterrupt = 0;

void OnInterrupt(int signal) {
    gInterrupt = signal;
}

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// Catches the interrupts while it lives, without restarting calls, so a wait returns EINTR.
class InterruptGuard {
  public:
    InterruptGuard() {
        gInterrupt = 0;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        // sa_flags stays zero, so SA_RESTART is off and a blocked poll or waitpid returns EINTR.
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kInterrupts); ++i)
            sigaction(kInterrupts[i], &action, &previous_[i]);
    }
    ~InterruptGuard() {
        for (std::size_t i = 0; i < std::size(kInterrupts); ++i)
            sigaction(kInterrupts[i], &previous_[i], nullptr);
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

  private:
    // One saved action per entry of kInterrupts, in the same order.
    struct sigaction previous_[std::size(kInterrupts)]{};
};

// Waits until the child ends, the time runs out or an interrupt arrives. True when it ended.
bool WaitForChild(pid_t child, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    bool ended = false;
    while (!gInterrupt) {
        // -1 makes poll wait with no limit when timeoutMs is 0.
        int waitMs = -1;
        if (timeoutMs > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) break;
            // With timeoutMs 1500 and 1200 ms gone, poll waits at most 300 ms.
            waitMs = static_cast<int>(left.count());
        }
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            const int rc = ::poll(&p, 1, waitMs);
            if (rc > 0) {
                ended = true;
                break;
            }
            // EINTR goes back to the loop head, which sees gInterrupt set; rc 0 loops and ends at
            // the deadline check.
            if (rc < 0 && errno != EINTR) break;
        } else {
            // No process descriptors: look every few milliseconds.
            int status = 0;
            if (::waitpid(child, &status, WNOHANG | WNOWAIT) == child) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (pidfd >= 0) ::close(pidfd);
    return ended;
}

}  // namespace

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "doz-scenario-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the created path.
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "cannot make " + pattern);
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // Errors are dropped so the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

std::string CrashCause(int status) {
    // status is the WTERMSIG value, so 9 gives "signal 9".
    return "signal " + std::to_string(status);
}

IsolatedResult RunIsolated(const std::function<int(const std::filesystem::path&)>& body,
                           int timeoutMs) {
    ScratchFolder scratch;
    std::fflush(nullptr);
    InterruptGuard guard;
    const pid_t child = ::fork();
    if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (child == 0) {
        // Default handlers let an interrupt sent to the child end it.
        for (const int signal : kInterrupts) ::signal(signal, SIG_DFL);
        // Stays 2 when the body throws.
        int code = 2;
        try {
            code = body(scratch.Path());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        std::fflush(nullptr);
        // std::exit does not destroy the child's copy of scratch, so only the parent removes the
        // folder.
        std::exit(code);
    }
    IsolatedResult result;
    if (!WaitForChild(child, timeoutMs)) {
        // A false return with no interrupt, including a poll error, counts as TimedOut.
        result.end = gInterrupt ? IsolatedResult::End::Interrupted : IsolatedResult::End::TimedOut;
        ::kill(child, SIGKILL);
    }
    int status = 0;
    // Handlers do not restart calls, so EINTR is retried until the child is reaped.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (result.end == IsolatedResult::End::Interrupted) {
        // The signal number, so SIGINT (2) makes main return 130.
        result.status = gInterrupt;
    } else if (result.end == IsolatedResult::End::Exited) {
        if (WIFSIGNALED(status)) {
            result.end = IsolatedResult::End::Crashed;
            result.status = WTERMSIG(status);
        } else {
            result.status = WEXITSTATUS(status);
        }
    }
    return result;
}

}  // namespace scenario
