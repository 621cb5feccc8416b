// The libraries as a run sees them: every call of the motion and the dialog library traced, and
// the simulator's host on the script's clock.
#include <utility>

#include "lib/ketrix/testing/traced_api.h"
#include "platform/headless/headless.h"
#include "platform/timer.h"
#include "platform/trace_text.h"
#include "platform/window.h"
#include "tools/scenario/runner_internal.h"

namespace scenario::detail {

namespace {

// ---- The dialog library, traced like the motion library.

const PldApi* gInnerPld = nullptr;

// How an argument reads in a trace line.
std::string PldArgument(HWND window) {
    return headless::WindowName(window);
}
std::string PldArgument(const char* text) {
    return headless::Quote(text);
}
std::string PldArgument(long long value) {
    return std::to_string(value);
}

template <typename... Args>
std::string PldArguments(Args... args) {
    const std::vector<std::string> each{PldArgument(args)...};
    std::string list;
    for (std::size_t i = 0; i < each.size(); ++i) list += (i > 0 ? ", " : "") + each[i];
    return list;
}

// An operation that returns at once is traced after it, with its result; the library's own
// platform calls stay out of the trace.
template <typename Entry, typename... Args>
auto TracePldCall(const char* name, Entry entry, Args... args) {
    const std::string arguments = PldArguments(args...);
    const auto result = [&] {
        headless::QuietScope quiet;
        return entry(args...);
    }();
    headless::Trace(std::string(name) + "(" + arguments + ") = " + std::to_string(result));
    return result;
}

// A dialog is traced as it opens and again with its result as it closes; what the program does
// while it is open comes in between.
template <typename Entry, typename... Args>
auto TracePldDialog(const char* name, Entry entry, Args... args) {
    headless::Trace(std::string(name) + "(" + PldArguments(args...) + ") opens");
    headless::QuietScope quiet;
    const auto result = entry(args...);
    headless::Trace(std::string(name) + " = " + std::to_string(result));
    return result;
}

#define PLD_TRACE_ARGUMENTS(...) __VA_OPT__(, ) __VA_ARGS__
#define PLD_OPERATION(Name, ordinal, result, parameters, arguments)                      \
    result TracedPld##Name parameters {                                                  \
        return TracePldCall("Pld" #Name, gInnerPld->Name PLD_TRACE_ARGUMENTS arguments); \
    }
#define PLD_DIALOG_OPERATION(Name, ordinal, result, parameters, arguments)                 \
    result TracedPld##Name parameters {                                                    \
        return TracePldDialog("Pld" #Name, gInnerPld->Name PLD_TRACE_ARGUMENTS arguments); \
    }
#include "lib/plondu/plondu_operations.def"
#undef PLD_TRACE_ARGUMENTS

constexpr PldApi kTracedPld{
#define PLD_OPERATION(Name, ordinal, result, parameters, arguments) .Name = TracedPld##Name,
#include "lib/plondu/plondu_operations.def"
};

// ---- The simulator's host: the driven clock, untraced, and posts through the platform.

std::uint32_t SimNow(void*) {
    return headless::Now();
}
void SimPost(void*, void* window, std::uint32_t message, std::uint32_t wParam,
             std::intptr_t lParam) {
    PostMessageA(static_cast<HWND>(window), message, wParam, lParam);
}
void SimDelay(void*, std::uint32_t ms) {
    headless::QuietScope quiet;
    Sleep(ms);
}
const KtxHost kSimHost{nullptr, SimNow, SimPost, SimDelay};

void TraceLine(void* context, const std::string& text) {
    (void)context;
    headless::Trace(text);
}
std::string TraceWindow(void*, void* window) {
    return headless::WindowName(static_cast<HWND>(window));
}

}  // namespace

const KtxApi* TracedMotionLibrary(const KtxApi* inner) {
    return KtxTraced(
        inner, KtxTraceSink{nullptr, TraceLine, TraceWindow, trace_text::Quote, trace_text::Real});
}

const PldApi* TracedDialogLibrary(const PldApi* inner) {
    gInnerPld = inner;
    return &kTracedPld;
}

const KtxHost* SimulatorHost() {
    return &kSimHost;
}

}  // namespace scenario::detail
