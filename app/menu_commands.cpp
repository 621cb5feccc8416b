#include "app/menu_commands.h"

#include "platform/messages.h"
#include "platform/window.h"

// Exit is built; the other menu commands come with the dialogs and settings they work on. Until
// then they do nothing, and the routing to them is in place.
void SetupAxis(HWND, const AxisSettings&) {}
void ConfigureJoystick(HWND) {}
void ToggleAutoInit(HWND) {}
void SaveAllAxesSettings(HWND) {}
void ShowControllerInfo(HWND) {}
void ResetController(HWND) {}
// Posted, never handled inside the command: the close runs from the message loop, exactly as for
// the close box, once the menu command has returned.
void RequestClose(HWND window) {
    PostMessageA(window, WM_CLOSE, 0, 0);
}
void ShowHelpTopics(HWND) {}
void VisitWebPage(HWND) {}
void ShowAbout(HWND) {}
