#include "app/menu_commands.h"

// The menu commands are built with the dialogs and settings they work on; until then they do
// nothing, and the routing to them is in place.
void SetupAxis(HWND, const AxisSettings&) {}
void ConfigureJoystick(HWND) {}
void ToggleAutoInit(HWND) {}
void SaveAllAxesSettings(HWND) {}
void ShowControllerInfo(HWND) {}
void ResetController(HWND) {}
void RequestClose(HWND) {}
void ShowHelpTopics(HWND) {}
void VisitWebPage(HWND) {}
void ShowAbout(HWND) {}
