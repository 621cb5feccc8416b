#include "app/menu_commands.h"

#include <cstdint>
#include <string>

#include "core/auto_init_mark.h"
#include "core/program_file.h"
#include "core/resource_ids.h"
#include "motion/dialog_library.h"
#include "motion/jogging.h"
#include "motion/motion_library.h"
#include "motion/points.h"
#include "platform/cursor.h"
#include "platform/help.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "platform/window_class.h"
#include "settings/calibration.h"
#include "settings/config_dialog.h"
#include "settings/settings_file.h"
#include "ui/readout_label.h"

namespace {

// The status tick stays idle while a library operation that touches every axis, or a dialog
// that does, runs.
template <typename Operation>
void WhileBusy(Operation operation) {
    gState.busy = 1;
    operation();
    gState.busy = 0;
}

}  // namespace

void SetupAxis(HWND window, const AxisSettings& record) {
    WhileBusy([&] { PldAxisSetupDialog(window, gState.hController, record.axis, 0, 0); });
}

// `busy` stays clear: the tick and jogging go on while the dialog is open, with the records as
// they stood before OK.
void ConfigureJoystick(HWND window) {
    // The handle widened without its sign; the dialog takes its low 16 bits back.
    const auto handle = static_cast<LPARAM>(static_cast<std::uint16_t>(gState.hController));
    const INT_PTR result =
        DialogBoxParamA(GetModuleHandleA(nullptr), "ConfigDialog", window, ConfigDlgProc, handle);
    // 1 after OK; 0 after Cancel, and -1 when the dialog could not be made, which accepted
    // nothing either.
    if (result > 0) MarkCalibrated();
    // Whether accepted or not: the labels and the fast scales from the records as they now are.
    UpdateReadoutLabel(GetDlgItem(window, IDC_X_LABEL), gState.xAxis);
    UpdateReadoutLabel(GetDlgItem(window, IDC_Y_LABEL), gState.yAxis);
    SetScales(SpeedChoice::Fast);
    JogFromStick();
}

void RecalibrateJoystick(HWND window) {
    if (CalibrateJoystick(window, gState.xAxis, gState.yAxis) != 0) JogFromStick();
}

void ToggleAutoInit(HWND window) {
    if (AutoInitTicked(window)) {
        SetAutoInitTick(window, false);
        return;
    }
    WhileBusy([&] {
        SetAutoInitTick(window, true);
        PldInitAllAxes(gState.hController, 0, 0, 0);
    });
}
void SaveAllAxesSettings(HWND) {
    WhileBusy([] { PldSaveAllAxes(gState.hController, 0, 0, 0); });
}
// The tick keeps polling while the information is shown: busy stays clear.
void ShowControllerInfo(HWND window) {
    PldControllerInfoDialog(window, gState.hController, 0, 0);
}
void ResetController(HWND window) {
    const HCURSOR kept = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    KtxReset(gState.hController, 0);
    SetCursor(kept);
    gState.running = 0;
    gState.pointTotal = 0;
    SetDlgItemInt(window, IDC_INDEX, 0, TRUE);
    SetDlgItemInt(window, IDC_TOTAL, gState.pointTotal, TRUE);
    KtxSetOperatingMode(gState.hController, gState.xAxis.axis, 0, MODE_JOG);
    KtxSetOperatingMode(gState.hController, gState.yAxis.axis, 0, MODE_JOG);
    UpdatePointButtons(window, gState.running, 0, gState.pointTotal);
}
// Posted, never handled inside the command: the close runs from the message loop, exactly as for
// the close box, once the menu command has returned.
void RequestClose(HWND window) {
    PostMessageA(window, WM_CLOSE, 0, 0);
}

namespace {

constexpr const char* kWebPage = "ketrix.html";

// The maker's web site ships with the program: the help folder beside the program file is its
// root, so the page opens without a network. With no program path the page is looked for in
// the working folder, and the shell's failure tells the operator.
std::string WebPageAddress() {
    return FolderOf(ProgramFilePath()) + kHelpFolder + "/" + kWebPage;
}

}  // namespace

void ShowHelpTopics(HWND window) {
    WinHelpA(window, kHelpFile, HELP_CONTENTS, 0);
}

void VisitWebPage(HWND window) {
    const std::string address = WebPageAddress();
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(window, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result < 32) {
        MessageBoxA(window, "Error: No Web Browser is configured as the default browser",
                    kProgramCaption, MB_ICONWARNING | MB_OK);
    }
}

void ShowAbout(HWND window) {
    // Installed for every user, the settings are not beside the program: say where they are.
    const std::string note = std::string("Settings are kept in ") + gState.iniPath;
    PldSetAboutNote(gState.iniPath[0] != '\0' ? note.c_str() : "Settings are not kept.");
    PldAboutBox(window, kProgramCaption, 0);
}
