/*
 * Starts the main window's status tick, repeating SetTimer while it fails as long as the operator
 * answers Retry and the optional caller check agrees, and reports whether the tick runs.
 */
#include "motion/poll_timer.h"

#include "core/resource_ids.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/timer.h"

bool StartPollTimer(HWND window, bool (*keepTrying)(HWND window)) {
    while (SetTimer(window, POLL_TIMER_ID, kPollPeriod, nullptr) == 0) {
        if (MessageBoxA(window, "Too many clocks or timers!", kProgramCaption,
                        MB_ICONWARNING | MB_RETRYCANCEL) == IDCANCEL)
            return false;
        if (keepTrying != nullptr && !keepTrying(window)) return false;
    }
    return true;
}
