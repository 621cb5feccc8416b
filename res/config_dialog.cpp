// The joystick configuration dialog's template "ConfigDialog": the X and Y records side by side.
#include <array>

#include "core/resource_ids.h"
#include "platform/messages.h"
#include "platform/templates.h"
#include "platform/window.h"
#include "res/resources.h"

namespace {

// Every control in this template is a visible child, and every style below builds on this pair.
constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
// The two frames are 105 wide, at x 5 and 115, so they end at 110 and 220 and leave 5 units inside
// the dialog's width of 225. Their height of 164 from y 5 ends at 169, above the button row at
// 178.
constexpr DWORD kFrame = kShown | BS_GROUPBOX;
// Right-aligned, so each label's text ends at x 50 in the X frame (10 + 40) and at 160 in the Y
// frame. That is 3 units left of the list or field that starts at 53 or 163 on the same row, about
// 2 units higher. Each label also starts a group, as the lists do.
constexpr DWORD kLabel = kShown | SS_RIGHT | WS_GROUP;
// The height in the template includes the dropped-down part; entries stay in the order added.
constexpr DWORD kList = kShown | CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP;
// No length limit is set on the fields.
constexpr DWORD kField = kShown | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// A plain check box: the dialog procedure sets its mark when it is clicked.
constexpr DWORD kCheckBox = kShown | BS_CHECKBOX | WS_TABSTOP;
// OK is the only item with BS_DEFPUSHBUTTON. The three buttons are each 40 wide at x 90, 135 and
// 180, so Help ends at 220, in line with the Y frame's right edge. At height 14 from y 178, the
// row ends at 192, inside the dialog's height of 200.
constexpr DWORD kDefaultButton = kShown | BS_DEFPUSHBUTTON | WS_TABSTOP;
// BS_PUSHBUTTON is 0, so Cancel and Help carry only the shared child, visible and tab-stop bits.
// That makes this the same value as kPushButton in the main window template.
constexpr DWORD kButton = kShown | BS_PUSHBUTTON | WS_TABSTOP;

// Template order is the order of keyboard focus (Tab).
constexpr std::array<DialogItemTemplate, 39> kConfigItems{{
    {-1, "BUTTON", kFrame, 5, 5, 105, 164, "X Axis"},
    {-1, "STATIC", kLabel, 10, 20, 40, 8, "Axis"},
    {IDC_CFG_X_AXIS, "COMBOBOX", kList, 53, 18, 50, 49, nullptr},
    {-1, "STATIC", kLabel, 10, 38, 40, 8, "Display"},
    {IDC_CFG_X_DISPLAY, "COMBOBOX", kList, 53, 36, 50, 49, nullptr},
    {-1, "STATIC", kLabel, 10, 56, 40, 8, "Fast Speed"},
    {IDC_CFG_X_FAST, "EDIT", kField, 53, 54, 50, 12, nullptr},
    {-1, "STATIC", kLabel, 10, 72, 40, 8, "Slow Speed"},
    {IDC_CFG_X_SLOW, "EDIT", kField, 53, 70, 50, 12, nullptr},
    {-1, "STATIC", kLabel, 10, 88, 40, 8, "Max. Travel"},
    {IDC_CFG_X_MAX, "EDIT", kField, 53, 86, 50, 12, nullptr},
    {-1, "STATIC", kLabel, 10, 104, 40, 8, "Min. Travel"},
    {IDC_CFG_X_MIN, "EDIT", kField, 53, 102, 50, 12, nullptr},
    {-1, "STATIC", kLabel, 10, 120, 40, 8, "Deadband"},
    {IDC_CFG_X_DEADBAND, "EDIT", kField, 53, 118, 50, 12, nullptr},
    {-1, "STATIC", kLabel, 10, 136, 40, 8, "Zero"},
    {IDC_CFG_X_ZERO, "EDIT", kField, 53, 134, 50, 12, nullptr},
    {IDC_CFG_X_FLIP, "BUTTON", kCheckBox, 30, 152, 70, 10, "Flip Joystick"},
    {-1, "BUTTON", kFrame, 115, 5, 105, 164, "Y Axis"},
    {-1, "STATIC", kLabel, 120, 20, 40, 8, "Axis"},
    {IDC_CFG_Y_AXIS, "COMBOBOX", kList, 163, 18, 50, 49, nullptr},
    {-1, "STATIC", kLabel, 120, 38, 40, 8, "Display"},
    {IDC_CFG_Y_DISPLAY, "COMBOBOX", kList, 163, 36, 50, 49, nullptr},
    {-1, "STATIC", kLabel, 120, 56, 40, 8, "Fast Speed"},
    {IDC_CFG_Y_FAST, "EDIT", kField, 163, 54, 50, 12, nullptr},
    {-1, "STATIC", kLabel, 120, 72, 40, 8, "Slow Speed"},
    {IDC_CFG_Y_SLOW, "EDIT", kField, 163, 70, 50, 12, nullptr},
    {-1, "STATIC", kLabel, 120, 88, 40, 8, "Max. Travel"},
    {IDC_CFG_Y_MAX, "EDIT", kField, 163, 86, 50, 12, nullptr},
    {-1, "STATIC", kLabel, 120, 104, 40, 8, "Min. Travel"},
    {IDC_CFG_Y_MIN, "EDIT", kField, 163, 102, 50, 12, nullptr},
    {-1, "STATIC", kLabel, 120, 120, 40, 8, "Deadband"},
    {IDC_CFG_Y_DEADBAND, "EDIT", kField, 163, 118, 50, 12, nullptr},
    {-1, "STATIC", kLabel, 120, 136, 40, 8, "Zero"},
    {IDC_CFG_Y_ZERO, "EDIT", kField, 163, 134, 50, 12, nullptr},
    {IDC_CFG_Y_FLIP, "BUTTON", kCheckBox, 140, 152, 70, 10, "Flip Joystick"},
    {IDOK, "BUTTON", kDefaultButton, 90, 178, 40, 14, "OK"},
    {IDCANCEL, "BUTTON", kButton, 135, 178, 40, 14, "Cancel"},
    {IDC_CFG_HELP, "BUTTON", kButton, 180, 178, 40, 14, "Help"},
}};

}  // namespace

// No WS_POPUP and no menu.
const DialogTemplate kConfigDialogTemplate{"ConfigDialog",
                                           WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                           100,
                                           50,
                                           225,
                                           200,
                                           nullptr,
                                           "Joystick Configure",
                                           "MS Sans Serif",
                                           8,
                                           kConfigItems};
