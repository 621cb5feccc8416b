#include "app/menu_commands.h"

#include "motion/dialog_library.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "res/resource_ids.h"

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
void ConfigureJoystick(HWND) {}
void ToggleAutoInit(HWND window) {
    const HMENU menu = GetMenu(window);
    if (GetMenuState(menu, IDM_AUTO_INIT, MF_BYCOMMAND) & MF_CHECKED) {
        CheckMenuItem(menu, IDM_AUTO_INIT, MF_BYCOMMAND | MF_UNCHECKED);
        return;
    }
    WhileBusy([&] {
        CheckMenuItem(menu, IDM_AUTO_INIT, MF_BYCOMMAND | MF_CHECKED);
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
void ResetController(HWND) {}
// Posted, never handled inside the command: the close runs from the message loop, exactly as for
// the close box, once the menu command has returned.
void RequestClose(HWND window) {
    PostMessageA(window, WM_CLOSE, 0, 0);
}
void ShowHelpTopics(HWND) {}
void VisitWebPage(HWND) {}
void ShowAbout(HWND) {}
