// Headless clock and timers: time moves only when the test says. Implements timer.h.
#include <algorithm>

#include "platform/headless/state.h"
#include "platform/messages.h"
#include "platform/timer.h"

using namespace headless::detail;

DWORD GetTickCount() {
    const DWORD now = S().now;
    Line("GetTickCount() = " + std::to_string(now));
    return now;
}

void Sleep(DWORD ms) {
    Line("Sleep(" + std::to_string(ms) + ")");
    S().now += ms;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC) {
    Window* w = Find(window);
    UINT_PTR result = 0;
    State& st = S();
    if (st.failSetTimer > 0) {
        --st.failSetTimer;
    } else if (w) {
        std::erase_if(st.timers, [&](const Timer& t) { return t.window == w && t.id == id; });
        st.timers.push_back({w, id, std::max<UINT>(period, 1), st.now + std::max<UINT>(period, 1),
                             st.timerOrder++});
        result = id;
    }
    Line("SetTimer(" + Arg(window) + ", " + std::to_string(id) + ", " + std::to_string(period) +
         ", NULL) = " + std::to_string(result));
    return result;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    Window* w = Find(window);
    const auto removed =
        std::erase_if(S().timers, [&](const Timer& t) { return t.window == w && t.id == id; });
    Line("KillTimer(" + Arg(window) + ", " + std::to_string(id) + ") = " + (removed ? "1" : "0"));
    return removed ? TRUE : FALSE;
}

namespace headless {

DWORD Now() {
    return S().now;
}
void SetNow(DWORD milliseconds) {
    S().now = milliseconds;
}
void FailSetTimer(int count) {
    S().failSetTimer = count;
}

bool TimerRunning(HWND window, UINT_PTR id) {
    Window* w = detail::Find(window);
    return std::any_of(S().timers.begin(), S().timers.end(),
                       [&](const Timer& t) { return t.window == w && t.id == id; });
}

void Advance(DWORD milliseconds) {
    State& st = S();
    const DWORD end = st.now + milliseconds;
    for (;;) {
        // The earliest timer due by the end; ties go to the one started first.
        const Timer* next = nullptr;
        for (const Timer& t : st.timers) {
            if (static_cast<std::int32_t>(t.due - end) > 0) continue;
            if (!next || static_cast<std::int32_t>(t.due - next->due) < 0 ||
                (t.due == next->due && t.order < next->order)) {
                next = &t;
            }
        }
        if (!next) break;
        st.now = next->due;
        Window* w = next->window;
        const UINT_PTR id = next->id;
        for (Timer& t : st.timers) {
            if (t.window == w && t.id == id) t.due += t.period;
        }
        Deliver(H(w), WM_TIMER, static_cast<WPARAM>(id), 0);
    }
    st.now = end;
}

void FireTimers() {
    std::vector<Timer> running = S().timers;
    std::sort(running.begin(), running.end(),
              [](const Timer& a, const Timer& b) { return a.order < b.order; });
    for (const Timer& t : running) {
        if (TimerRunning(H(t.window), t.id))
            Deliver(H(t.window), WM_TIMER, static_cast<WPARAM>(t.id), 0);
    }
}

}  // namespace headless
