// Headless clock and timers: time moves only when the test says, and only forward. Implements
// timer.h.
//
// The clock never runs back. Advance walks it from one due time to the next, delivering each
// timer as it falls due; Sleep and SetNow jump it without delivering anything. A timer that fell
// due during a jump (however many periods it spanned) is pending once, at the new time, as the
// desktop's WM_TIMER is: the next Advance delivers it once and the timer then runs on a period
// after that delivery. Timers pending together are delivered in the order they fell due, so a
// handler that outlasts its period (a slow controller read) does not starve the others. The
// joystick service's capture poll is scheduled the same way.
#include <algorithm>

#include "platform/headless/state.h"
#include "platform/messages.h"
#include "platform/timer.h"

using namespace headless::detail;

namespace {

bool IsWindowTimer(const Timer& t, const Window* window, UINT_PTR id) {
    return !t.joystickPoll && t.window == window && t.id == id;
}

// Moves the clock on by `distance` without delivering anything.
void Jump(DWORD distance) {
    State& st = S();
    for (Timer& t : st.timers) {
        // Every due time lies at or after now; those reached on the way become pending now.
        if (t.due - st.now <= distance) {
            t.overdue += distance - (t.due - st.now);
            t.due = st.now + distance;
        }
    }
    st.now += distance;
}

}  // namespace

namespace headless::detail {

void Schedule(Window* window, UINT_PTR id, UINT period, bool joystickPoll) {
    State& st = S();
    period = std::max<UINT>(period, 1);
    st.timers.push_back({window, id, period, st.now + period, 0, st.timerOrder++, joystickPoll});
}

}  // namespace headless::detail

DWORD GetTickCount() {
    const DWORD now = S().now;
    Line("GetTickCount() = " + std::to_string(now));
    return now;
}

void Sleep(DWORD ms) {
    Line("Sleep(" + std::to_string(ms) + ")");
    Jump(ms);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC) {
    Window* w = Find(window);
    UINT_PTR result = 0;
    State& st = S();
    if (st.failSetTimer > 0) {
        --st.failSetTimer;
    } else if (w) {
        std::erase_if(st.timers, [&](const Timer& t) { return IsWindowTimer(t, w, id); });
        Schedule(w, id, period, false);
        result = id;
    }
    Line("SetTimer(" + Arg(window) + ", " + std::to_string(id) + ", " + std::to_string(period) +
         ", NULL) = " + std::to_string(result));
    return result;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    Window* w = Find(window);
    const auto removed =
        std::erase_if(S().timers, [&](const Timer& t) { return IsWindowTimer(t, w, id); });
    Line("KillTimer(" + Arg(window) + ", " + std::to_string(id) + ") = " + (removed ? "1" : "0"));
    return removed ? TRUE : FALSE;
}

namespace headless {

DWORD Now() {
    return S().now;
}

bool SetNow(DWORD milliseconds) {
    State& st = S();
    if (milliseconds < st.now) {
        Line("SetNow(" + std::to_string(milliseconds) +
             ") refused: the clock never runs back (now " + std::to_string(st.now) + ")");
        return false;
    }
    Jump(milliseconds - st.now);
    return true;
}

void FailSetTimer(int count) {
    S().failSetTimer = count;
}

bool TimerRunning(HWND window, UINT_PTR id) {
    const Window* w = detail::Find(window);
    return std::any_of(S().timers.begin(), S().timers.end(),
                       [&](const Timer& t) { return IsWindowTimer(t, w, id); });
}

std::vector<TimerEntry> Timers() {
    std::vector<Timer> running = S().timers;
    std::sort(running.begin(), running.end(),
              [](const Timer& a, const Timer& b) { return a.order < b.order; });
    std::vector<TimerEntry> entries;
    for (const Timer& t : running) entries.push_back({H(t.window), t.id, t.joystickPoll});
    return entries;
}

void Advance(DWORD milliseconds) {
    State& st = S();
    const DWORD start = st.now;
    for (;;) {
        // The earliest timer due by the end; of those pending together, the one that fell due
        // first; ties go to the one started first. Distances from the start keep the order right
        // across the 32-bit wrap.
        Timer* next = nullptr;
        for (Timer& t : st.timers) {
            if (t.due - start > milliseconds) continue;
            if (!next || t.due - start < next->due - start ||
                (t.due == next->due && (t.overdue > next->overdue ||
                                        (t.overdue == next->overdue && t.order < next->order)))) {
                next = &t;
            }
        }
        if (!next) break;
        if (next->due - start > st.now - start) st.now = next->due;
        next->due = st.now + next->period;
        next->overdue = 0;
        const Timer fired = *next;  // the handler may start or kill timers
        if (fired.joystickPoll) {
            PollJoystick();
            DispatchPosted();
        } else {
            Deliver(H(fired.window), WM_TIMER, static_cast<WPARAM>(fired.id), 0);
        }
    }
    // A handler may have moved the clock past the end already; it stays there.
    if (st.now - start < milliseconds) st.now = start + milliseconds;
}

void FireTimers() {
    std::vector<Timer> running = S().timers;
    std::sort(running.begin(), running.end(),
              [](const Timer& a, const Timer& b) { return a.order < b.order; });
    for (const Timer& t : running) {
        if (!t.joystickPoll && TimerRunning(H(t.window), t.id))
            Deliver(H(t.window), WM_TIMER, static_cast<WPARAM>(t.id), 0);
    }
}

}  // namespace headless
