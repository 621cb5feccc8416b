/*
 * Sets an axis's readout label to a short text chosen by the axis's display kind, sent as
 * WM_SETTEXT.
 */
#include "ui/readout_label.h"

#include "core/display_kind.h"
#include "platform/messages.h"
#include "platform/window.h"

void UpdateReadoutLabel(HWND label, const AxisSettings& axis) {
    static const char* const kTexts[DISPLAY_KIND_COUNT] = {"Pos", "Vel", "Err"};
    if (!IsDisplayKind(axis.display)) return;
    SendMessageA(label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kTexts[axis.display]));
}
