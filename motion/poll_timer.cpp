#include "motion/poll_timer.h"

#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "res/resource_ids.h"

bool StartPollTimer(HWND window) {
    while (SetTimer(window, POLL_TIMER_ID, kPollPeriod, nullptr) == 0) {
        if (MessageBoxA(window, "Too many clocks or timers!", "Doz",
                        MB_ICONWARNING | MB_RETRYCANCEL) == IDCANCEL)
            return false;
    }
    return true;
}
