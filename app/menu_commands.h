// Handlers of the main window's menu commands.
#pragma once

#include "core/program_state.h"
#include "platform/types.h"

void SetupAxis(HWND window, const AxisSettings& record);
void ConfigureJoystick(HWND window);
// The four calibration prompts; once the records hold the new calibration, the axes follow the
// stick where it stands under it.
void RecalibrateJoystick(HWND window);
void ToggleAutoInit(HWND window);
void SaveAllAxesSettings(HWND window);
void ShowControllerInfo(HWND window);
void ResetController(HWND window);
// Posts WM_CLOSE; the close runs later, from the message loop.
void RequestClose(HWND window);
void ShowHelpTopics(HWND window);
void VisitWebPage(HWND window);
void ShowAbout(HWND window);
