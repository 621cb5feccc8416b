#include "motion/connection.h"

#include <cstdio>
#include <string>

#include "core/auto_init_mark.h"
#include "core/program_state.h"
#include "core/resource_ids.h"
#include "motion/dialog_library.h"
#include "motion/jogging.h"
#include "motion/motion_library.h"
#include "motion/points.h"
#include "motion/poll_timer.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace {

constexpr std::int16_t kMinimumAxes = 2;

constexpr const char* kNotEnoughAxesText =
    "This application requires a minimum of two (2) installed motor axes\n"
    "on your motion controller. Click OK to select a different controller.";
constexpr const char* kTooSlowAtOpenText = " Click OK to select a different controller.";

// The library's description of `code`. The buffer starts empty and its last byte is kept a
// terminator, so a failed call or a library that fills it to the brim still leaves a text.
struct ErrorText {
    explicit ErrorText(std::int16_t code) {
        KtxErrorText(code, text, static_cast<std::int16_t>(sizeof text));
        text[sizeof text - 1] = '\0';
    }
    char text[KTX_ERROR_TEXT_SIZE] = {};
};

// At most 50 position reads of the controller's first axis, stopping at the first that fails:
// true when every one succeeded within 500 ms. The tick count may wrap between the two readings;
// unsigned 32-bit subtraction still gives the time that passed.
bool AnswersFastEnough(std::int16_t h) {
    const DWORD t0 = GetTickCount();
    std::int16_t result = 0;
    for (int read = 0; read < kSpeedTestReads && result == 0; ++read) {
        double scratch = 0.0;
        result = KtxGetPosition(h, 1, &scratch);
    }
    const DWORD t1 = GetTickCount();
    return result == 0 && static_cast<DWORD>(t1 - t0) <= kSpeedTestLimitMs;
}

// Error reports nest (a notification can arrive while a question is open), and the operator can
// close the main window meanwhile through its menu, since the question has no owner. Once a
// report has ended the window, or the window is gone, the reports still open do nothing more
// with it: no second end, no timer, no timer prompt. Events still queued for the ended window
// are not acted on either (see EndedByErrorReport). Kept until the next main window starts.

bool WindowGone(HWND window) {
    return gState.windowEndedByReport || IsWindow(window) == FALSE;
}

// The window ends without the close sequence, as the operator asked; but an axis jogging at this
// moment would keep its last command once nobody holds the stick, so it is brought to rest.
void EndWindow(HWND window) {
    RestJoggingAxes();
    EndPlayback();
    EndDialog(window, 0);
    gState.windowEndedByReport = true;
}

}  // namespace

bool EndedByErrorReport() {
    return gState.windowEndedByReport;
}

void ForgetEndedWindow() {
    gState.windowEndedByReport = false;
}

std::int16_t OpenController(HWND window, std::int16_t controllerNumber) {
    const std::int16_t h = KtxOpen(controllerNumber, KTX_OPEN_DEFAULT, "");
    if (h <= 0) return h;

    // A configuration that cannot be read leaves the record zeroed: no axes.
    CONFIG_RECORD record{};
    KtxGetConfiguration(h, &record);
    const std::int16_t axisCount = AxisCount(record);
    if (axisCount < kMinimumAxes) {
        MessageBoxA(window, kNotEnoughAxesText, "Error - Not Enough Axes", MB_ICONWARNING | MB_OK);
        KtxClose(h);
        return 0;
    }
    if (!AnswersFastEnough(h)) {
        const std::string text = std::string(kTooSlowText) + kTooSlowAtOpenText;
        MessageBoxA(window, text.c_str(), kTooSlowCaption, MB_ICONWARNING | MB_OK);
        KtxClose(h);
        return 0;
    }

    if (AutoInitTicked(window)) PldInitAllAxes(h, 0, 0, 0);
    // Every installed axis, not only the two the program jogs. An int counter: a count of 32767
    // must not wrap it.
    for (int axis = 1; axis <= axisCount; ++axis) {
        KtxSetOperatingMode(h, static_cast<std::int16_t>(axis), 0, MODE_JOG);
    }
    KtxErrorNotify(window, h, KTX_NOTIFY_POST);
    return h;
}

void ReportOpenFailure(HWND window, std::int16_t controllerNumber, std::int16_t code) {
    const ErrorText reason(code);
    constexpr const char* kFormat =
        "Unable to open controller for the following reason:\n\nID %2hd  -  %s\n";
    // Measured first, so the error text is never cut short.
    const int length = std::snprintf(nullptr, 0, kFormat, controllerNumber, reason.text);
    std::string message(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(message.data(), message.size() + 1, kFormat, controllerNumber, reason.text);
    MessageBoxA(window, message.c_str(), kProgramCaption, MB_ICONWARNING | MB_OK);
}

void ReselectController(HWND window) {
    gState.busy = 1;
    for (;;) {
        const std::int16_t chosen = PldSelectController(window, gState.controllerId, 0, 0);
        if (chosen < 0) {
            if (gState.hController > 0) {
                gState.busy = 0;
            } else {
                // An earlier pass closed the old controller and failed: nothing is left to work
                // with. `busy` stays set, so the tick keeps out until the close.
                PostMessageA(window, WM_CLOSE, 0, 0);
            }
            return;
        }
        // Kept even when the open fails: it is the number saved at close.
        gState.controllerId = chosen;
        // The old controller goes first; after a failed pass this is the 0 or negative result
        // that pass left, and the library's answer to it does not matter.
        KtxClose(gState.hController);
        // Closed: while the open's boxes let events in, nothing may reach the old handle, which
        // the library may already have given to the controller being opened.
        gState.hController = 0;
        gState.hController = OpenController(window, gState.controllerId);
        if (gState.hController > 0) {
            gState.busy = 0;
            return;
        }
        if (gState.hController < 0) {
            ReportOpenFailure(window, gState.controllerId, gState.hController);
        }
    }
}

INT_PTR ReportLibraryError(HWND window, std::int16_t code, const char* operationName) {
    const ErrorText reason(code);
    KillTimer(window, POLL_TIMER_ID);

    // The name belongs to the library and lives only while the notification is handled: it is
    // copied here, before the question lets other events in.
    std::string question = "KETRIX Function  '";
    question += operationName != nullptr ? operationName : "";
    question += "()'  reported the following error:\n>> ";
    question += reason.text;
    question += " <<\n\nDo you want to quit VirIrodi riva?";
    const int answer =
        MessageBoxA(nullptr, question.c_str(), kProgramCaption, MB_ICONWARNING | MB_YESNO);
    if (WindowGone(window)) return 0;
    if (answer == IDYES) {
        // At once: no close sequence, nothing restored or written.
        EndWindow(window);
        return 0;
    }
    // Retry and Cancel at the timer prompt, too, may come after the window has gone.
    if (!StartPollTimer(window, [](HWND w) { return !WindowGone(w); }) && !WindowGone(window))
        EndWindow(window);
    return 0;
}
