#include "app/startup.h"

#include "core/program_state.h"
#include "core/resource_ids.h"
#include "motion/connection.h"
#include "motion/dialog_library.h"
#include "motion/jogging.h"
#include "motion/motion_library.h"
#include "motion/points.h"
#include "motion/poll_timer.h"
#include "platform/help.h"
#include "platform/joystick.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "settings/calibration.h"
#include "settings/settings_file.h"
#include "ui/plot_window.h"
#include "ui/readout_label.h"

namespace {

constexpr UINT kCapturePeriod = 55;

// Start-up gives up: the window ends before it is ever shown, and the program with it.
BOOL GiveUp(HWND window) {
    EndDialog(window, 0);
    return TRUE;
}

// False when no joystick is installed; the operator has been told.
bool JoystickInstalled(HWND window) {
    if (dozGetNumDevs() != 0) return true;
    MessageBoxA(window,
                "There is no joystick configured for use. You must\n"
                "install a Windows joystick to use this application.\n\n"
                "Press OK to exit this application.",
                kProgramCaption, MB_ICONWARNING | MB_OK);
    return false;
}

// False when the operator gave up waiting for the joystick to be plugged in. Any answer other
// than Cancel checks again; any reading other than "unplugged" lets start-up go on.
bool JoystickPluggedIn(HWND window) {
    JOYINFO reading{};
    while (dozGetPos(JOYSTICKID1, &reading) == JOYERR_UNPLUGGED) {
        const int answer =
            MessageBoxA(window,
                        "The joystick is unplugged. Check joystick connector and press\n"
                        "Retry to check joystick or press Cancel exit this application. ",
                        kProgramCaption, MB_ICONWARNING | MB_RETRYCANCEL);
        if (answer == IDCANCEL) return false;
    }
    return true;
}

// False when the operator cancelled the selection; otherwise gState.hController is accepted.
bool ConnectController(HWND window) {
    for (;;) {
        gState.hController = OpenController(window, gState.controllerId);
        if (gState.hController > 0) return true;
        if (gState.hController < 0)
            ReportOpenFailure(window, gState.controllerId, gState.hController);
        gState.controllerId = PldSelectController(window, -1, 0, 0);
        if (gState.controllerId < 0) return false;
    }
}

}  // namespace

BOOL StartUp(HWND window) {
    ComposeIniPath();
    if (!ClaimSettingsFile(window)) return GiveUp(window);
    RestoreWindowPosition(window);
    // Before the controller is opened: opening consults the Auto-Initialize mark.
    RestoreAutoInit(window);
    RestoreControllerId();
    if (!JoystickInstalled(window) || !JoystickPluggedIn(window)) return GiveUp(window);
    if (!ConnectController(window)) return GiveUp(window);
    SetDlgItemInt(window, IDC_INDEX, 0, TRUE);
    if (!StartPollTimer(window)) return GiveUp(window);

    CONFIG_RECORD record{};
    KtxGetConfiguration(gState.hController, &record);
    LoadBothAxes(AxisCount(record));
    UpdateReadoutLabel(GetDlgItem(window, IDC_X_LABEL), gState.xAxis);
    UpdateReadoutLabel(GetDlgItem(window, IDC_Y_LABEL), gState.yAxis);
    KtxGetVelocity(gState.hController, gState.xAxis.axis, &gState.xAxis.savedVelocity);
    KtxGetVelocity(gState.hController, gState.yAxis.axis, &gState.yAxis.savedVelocity);

    dozSetCapture(window, JOYSTICKID1, kCapturePeriod, TRUE);
    if (!StoredCalibrated()) RangeFromCapabilities(gState.xAxis, gState.yAxis);
    SetScales(SpeedChoice::Fast);
    gState.hPlotWnd = CreatePlotWindow(window);
    UpdatePointButtons(window, gState.running, 0, gState.pointTotal);
    return TRUE;
}

BOOL ShutDown(HWND window) {
    KillTimer(window, POLL_TIMER_ID);
    EndPlayback();
    // X is handed back and saved before Y.
    KtxSetOperatingMode(gState.hController, gState.xAxis.axis, 0, MODE_POINT);
    KtxSetVelocity(gState.hController, gState.xAxis.axis, gState.xAxis.savedVelocity);
    SaveAxisSettings(gState.iniPath, "X Axis", gState.xAxis);
    KtxSetOperatingMode(gState.hController, gState.yAxis.axis, 0, MODE_POINT);
    KtxSetVelocity(gState.hController, gState.yAxis.axis, gState.yAxis.savedVelocity);
    SaveAxisSettings(gState.iniPath, "Y Axis", gState.yAxis);
    WinHelpA(window, kHelpFile, HELP_QUIT, 0);
    // While the window and the controller still exist: it reads both.
    SaveWindowSettings(window);
    ReleaseSettingsFile();
    KtxClose(gState.hController);
    DestroyWindow(window);
    return TRUE;
}
