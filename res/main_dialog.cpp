// The main window template "MainDialog" and its menu "DozMenu".
#include <array>

#include "core/resource_ids.h"
#include "lib/plondu/plondu.h"
#include "platform/templates.h"
#include "res/resources.h"

namespace {

// 0x50000007 is WS_CHILD | WS_VISIBLE (0x50000000) with BS_GROUPBOX (0x7), all from
// platform/window.h. That makes it the same value as kFrame in the configuration dialog's
// template.
constexpr DWORD kFrame = 0x50000007;       // group frame
// This is WS_GROUP (0x00020000) on WS_CHILD | WS_VISIBLE; SS_LEFT is 0, so it adds no bits of its
// own.
constexpr DWORD kLeftText = 0x50020000;    // SS_LEFT, WS_GROUP
// Differs from kLeftText only in SS_RIGHT (0x2).
constexpr DWORD kRightText = 0x50020002;   // SS_RIGHT, WS_GROUP
// BS_PUSHBUTTON is 0, so only WS_CHILD, WS_VISIBLE and WS_TABSTOP (0x00010000) are set.
constexpr DWORD kPushButton = 0x50010000;  // BS_PUSHBUTTON, WS_TABSTOP

// The Index field's 0x50810080 is WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
// the configuration dialog's kField. The Total text "0" at x 154, y 87 sits inside the untitled
// frame that spans x 150 to 190 and y 82 to 97.
constexpr std::array<DialogItemTemplate, 29> kMainItems{{
    {-1, "BUTTON", kFrame, 5, 2, 200, 23, nullptr},
    {-1, "STATIC", kLeftText, 14, 11, 8, 10, "X"},
    {IDC_X_LABEL, "STATIC", kLeftText, 22, 11, 12, 10, "Pos"},
    {IDC_X_READOUT, PLONDU_READOUT_CLASS, 0x5000000A, 40, 9, 53, 12, nullptr},
    {IDC_X_LED, PLONDU_LED_CLASS, 0x50000020, 100, 11, 12, 12, nullptr},
    {IDC_X_ON, "BUTTON", kPushButton, 120, 9, 20, 12, "On"},
    {IDC_X_OFF, "BUTTON", kPushButton, 145, 9, 20, 12, "Off"},
    {IDC_X_ZERO, "BUTTON", kPushButton, 170, 9, 20, 12, "Zero"},
    {-1, "BUTTON", kFrame, 5, 22, 200, 23, nullptr},
    {-1, "STATIC", kLeftText, 14, 31, 8, 10, "Y"},
    {IDC_Y_LABEL, "STATIC", kLeftText, 22, 31, 12, 10, "Pos"},
    {IDC_Y_READOUT, PLONDU_READOUT_CLASS, 0x5000000A, 40, 29, 53, 12, nullptr},
    {IDC_Y_LED, PLONDU_LED_CLASS, 0x50000020, 100, 31, 12, 12, nullptr},
    {IDC_Y_ON, "BUTTON", kPushButton, 120, 29, 20, 12, "On"},
    {IDC_Y_OFF, "BUTTON", kPushButton, 145, 29, 20, 12, "Off"},
    {IDC_Y_ZERO, "BUTTON", kPushButton, 170, 29, 20, 12, "Zero"},
    {IDC_POSITION_GROUP, "BUTTON", kFrame, 5, 50, 95, 92, "Position"},
    {-1, "BUTTON", kFrame, 105, 50, 100, 92, "Point Storage"},
    {-1, "STATIC", kRightText, 118, 67, 24, 8, "Index"},
    {IDC_INDEX, "EDIT", 0x50810080, 150, 65, 40, 12, nullptr},
    {-1, "STATIC", kRightText, 118, 87, 24, 8, "Total"},
    {IDC_TOTAL, "STATIC", kLeftText, 154, 87, 32, 8, "0"},
    {-1, "BUTTON", kFrame, 150, 82, 40, 15, nullptr},
    {IDC_LEARN, "BUTTON", kPushButton, 110, 105, 29, 14, "Learn"},
    {IDC_FORGET, "BUTTON", kPushButton, 140, 105, 29, 14, "Forget"},
    {IDC_CLEAR, "BUTTON", kPushButton, 170, 105, 29, 14, "Clear"},
    {IDC_REWIND, "BUTTON", kPushButton, 110, 120, 29, 14, "Rewind"},
    {IDC_STOP, "BUTTON", kPushButton, 140, 120, 29, 14, "Stop"},
    {IDC_RUN, "BUTTON", kPushButton, 170, 120, 29, 14, "Run"},
}};

// Two entries, "&Setup" and "&Help", have 0 in the first field and id 0. Fourteen entries with 1
// follow the first and four follow the second. The five entries with no text also carry id 0.
constexpr std::array<MenuItemTemplate, 20> kMenuItems{{
    {0, "&Setup", 0},
    {1, "X &Axis...", IDM_X_AXIS},
    {1, "&Y Axis...", IDM_Y_AXIS},
    {1, nullptr, 0},
    {1, "&Joystick...", IDM_JOYSTICK},
    {1, "&Calibrate...", IDM_CALIBRATE},
    {1, nullptr, 0},
    {1, "Auto-Initialize All Axes", IDM_AUTO_INIT},
    {1, "Save All Axes Settings", IDM_SAVE_AXES},
    {1, nullptr, 0},
    {1, "Controller &Info...", IDM_CONTROLLER_INFO},
    {1, "Se&lect Controller...", IDM_SELECT_CONTROLLER},
    {1, "&Reset Controller", IDM_RESET},
    {1, nullptr, 0},
    {1, "E&xit", IDM_EXIT},
    {0, "&Help", 0},
    {1, "&Help Topics", IDM_HELP_TOPICS},
    {1, "Visit Halvorn on the &Web...", IDM_WEB},
    {1, nullptr, 0},
    {1, "A&bout", IDM_ABOUT},
}};

}  // namespace

// 0x00C800C0 is WS_CAPTION | WS_SYSMENU (0x00C80000) with DS_MODALFRAME | DS_SETFONT (0xC0), the
// configuration dialog's style. "DozMenu" is the name kDozMenuTemplate carries below.
const DialogTemplate kMainDialogTemplate{
    "MainDialog",       0x00C800C0,      100, 50,        210, 150, "DozMenu",
    "Marnock (32-bit)", "MS Sans Serif", 8,   kMainItems};

// Its name must stay equal to the menu name in kMainDialogTemplate above.
const MenuTemplate kDozMenuTemplate{"DozMenu", kMenuItems};
