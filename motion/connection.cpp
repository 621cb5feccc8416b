#include "motion/connection.h"

#include <cstdio>

#include "motion/dialog_library.h"
#include "motion/motion_library.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/timer.h"
#include "res/resource_ids.h"

std::int16_t OpenController(HWND window, std::int16_t controllerNumber) {
    const std::int16_t h = KtxOpen(controllerNumber, 2, "");
    if (h <= 0) return h;
    CONFIG_RECORD record{};
    KtxGetConfiguration(h, &record);
    if (AxisCount(record) < 2) {
        MessageBoxA(window,
                    "This application requires a minimum of two (2) installed motor axes\non your "
                    "motion controller. Click OK to select a different controller.",
                    "Error - Not Enough Axes", MB_ICONWARNING | MB_OK);
        KtxClose(h);
        return 0;
    }
    double scratch = 0.0;
    std::int16_t result = 0;
    const DWORD t0 = GetTickCount();
    for (int read = 0; read < 50 && result == 0; ++read) result = KtxGetPosition(h, 1, &scratch);
    const DWORD t1 = GetTickCount();
    if (result != 0 || static_cast<DWORD>(t1 - t0) > 500) {
        MessageBoxA(window,
                    "The communications interface of the selected motion controller is too "
                    "slow\nto support this application. Click OK to select a different controller.",
                    "Error - Interface Too Slow", MB_ICONWARNING | MB_OK);
        KtxClose(h);
        return 0;
    }
    if (GetMenuState(GetMenu(window), IDM_AUTO_INIT, MF_BYCOMMAND) & MF_CHECKED)
        PldInitAllAxes(h, 0, 0, 0);
    for (int axis = 1; axis <= AxisCount(record); ++axis)
        KtxSetOperatingMode(h, static_cast<std::int16_t>(axis), 0, MODE_JOG);
    KtxErrorNotify(window, h, -2);
    return h;
}

void ReportOpenFailure(HWND window, std::int16_t controllerNumber, std::int16_t code) {
    char reason[128] = {};
    KtxErrorText(code, reason, sizeof reason);
    char text[256];
    std::snprintf(text, sizeof text,
                  "Unable to open controller for the following reason:\n\nID %2hd  -  %s\n",
                  controllerNumber, reason);
    MessageBoxA(window, text, "Doz", MB_ICONWARNING | MB_OK);
}
void ReselectController(HWND) {}
INT_PTR ReportLibraryError(HWND, std::int16_t, const char*) {
    return 0;
}
