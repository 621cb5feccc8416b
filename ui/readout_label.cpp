#include "ui/readout_label.h"

#include "platform/messages.h"
#include "platform/window.h"

void UpdateReadoutLabel(HWND label, const AxisSettings& axis) {
    static const char* const kTexts[] = {"Pos", "Vel", "Err"};
    if (axis.display < 0 || axis.display > 2) return;
    SendMessageA(label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kTexts[axis.display]));
}
