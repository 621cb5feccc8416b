// Windows has no fork: the child is this program started again, told by its environment that it
// is the child and where its scratch folder is. A job object ends it at the time limit, on an
// interrupt, and with this process, whatever it started.
#include "tools/scenario/isolate.h"

#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <system_error>

namespace scenario {

namespace {

constexpr char kScratchVariable[] = "DOZ_SCENARIO_SCRATCH";
// What a failed fast-fail or abort ends a process with on current Windows runtimes; the old
// runtime this program uses would end with 3, which reads as an exit status.
constexpr DWORD kAbortCode = 0xC0000409;

[[noreturn]] void ThrowLastError(const char* what) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

class Handle {
  public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~Handle() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return handle_; }

  private:
    HANDLE handle_;
};

volatile LONG gInterrupt = 0;
HANDLE gInterruptEvent = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const int signal = event == CTRL_C_EVENT       ? SIGINT
                       : event == CTRL_BREAK_EVENT ? SIGBREAK
                                                   : SIGTERM;
    InterlockedExchange(&gInterrupt, signal);
    SetEvent(gInterruptEvent);
    return TRUE;
}

// Catches the console's interrupts while it lives; Event() is signalled on one.
class InterruptGuard {
  public:
    InterruptGuard() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
        if (event_.Get() == nullptr) ThrowLastError("cannot make an event");
        gInterrupt = 0;
        gInterruptEvent = event_.Get();
        SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    }
    ~InterruptGuard() {
        SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
        gInterruptEvent = nullptr;
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
    HANDLE Event() const { return event_.Get(); }

  private:
    Handle event_;
};

void OnAbort(int) {
    TerminateProcess(GetCurrentProcess(), kAbortCode);
}

// In the child: runs the body and ends the process. A crash ends it with its exception code and
// no error box, which would wait for somebody to close it.
[[noreturn]] void RunAsChild(const std::function<int(const std::filesystem::path&)>& body,
                             const std::string& scratch) {
    SetEnvironmentVariableA(kScratchVariable, nullptr);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    std::signal(SIGABRT, OnAbort);
    int code = 2;
    try {
        code = body(scratch);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    std::fflush(nullptr);
    std::exit(code);
}

// The scratch folder this process was given as a child; empty in the parent.
std::string ChildScratch() {
    char value[MAX_PATH + 1];
    const DWORD length = GetEnvironmentVariableA(kScratchVariable, value, sizeof value);
    if (length == 0 || length >= sizeof value) return {};
    return std::string(value, length);
}

}  // namespace

ScratchFolder::ScratchFolder() {
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "doz-scenario-%08x", static_cast<unsigned>(random()));
        const std::filesystem::path path = temp / name;
        if (CreateDirectoryA(path.string().c_str(), nullptr)) {
            path_ = path;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) ThrowLastError("cannot make a scratch folder");
    }
    throw std::runtime_error("cannot make a scratch folder in " + temp.string());
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string CrashCause(int status) {
    char text[32];
    std::snprintf(text, sizeof text, "exception 0x%08lX",
                  static_cast<unsigned long>(static_cast<DWORD>(status)));
    return text;
}

IsolatedResult RunIsolated(const std::function<int(const std::filesystem::path&)>& body,
                           int timeoutMs) {
    if (const std::string scratch = ChildScratch(); !scratch.empty()) RunAsChild(body, scratch);

    ScratchFolder scratch;
    std::fflush(nullptr);
    InterruptGuard guard;
    // The job ends the child, and anything it started, with this process at the latest.
    Handle job(CreateJobObjectA(nullptr, nullptr));
    if (job.Get() == nullptr) ThrowLastError("cannot make a job object");
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    std::string command = GetCommandLineA();
    SetEnvironmentVariableA(kScratchVariable, scratch.Path().string().c_str());
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE,
                                        CREATE_SUSPENDED, nullptr, nullptr, &startup, &process);
    const DWORD startError = GetLastError();
    SetEnvironmentVariableA(kScratchVariable, nullptr);
    if (!started) {
        SetLastError(startError);
        ThrowLastError("cannot start the run's process");
    }
    Handle child(process.hProcess), thread(process.hThread);
    AssignProcessToJobObject(job.Get(), child.Get());
    ResumeThread(thread.Get());

    const HANDLE waits[] = {child.Get(), guard.Event()};
    const DWORD waited = WaitForMultipleObjects(
        2, waits, FALSE, timeoutMs > 0 ? static_cast<DWORD>(timeoutMs) : INFINITE);
    IsolatedResult result;
    if (waited != WAIT_OBJECT_0) {
        result.end = waited == WAIT_OBJECT_0 + 1 ? IsolatedResult::End::Interrupted
                                                 : IsolatedResult::End::TimedOut;
        TerminateJobObject(job.Get(), 1);
        TerminateProcess(child.Get(), 1);
        WaitForSingleObject(child.Get(), INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(child.Get(), &code);
    if (result.end == IsolatedResult::End::Interrupted) {
        result.status = static_cast<int>(gInterrupt);
    } else if (result.end == IsolatedResult::End::Exited) {
        // An exception code has both severity bits of an error; an exit status never does.
        if ((code & 0xC0000000u) == 0xC0000000u) result.end = IsolatedResult::End::Crashed;
        result.status = static_cast<int>(code);
    }
    return result;
}

}  // namespace scenario
