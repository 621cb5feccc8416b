// Identifiers of the main window's controls, its menu items and the configuration dialog's
// controls, each listed once as X(NAME, value); the constants and any table of names (the scenario
// runner's) are made from these lists. And the timer.
#pragma once

// Main window "MainDialog".
#define DOZ_MAIN_CONTROL_IDS(X) \
    X(IDC_X_READOUT, 101)       \
    X(IDC_X_LED, 102)           \
    X(IDC_Y_READOUT, 103)       \
    X(IDC_Y_LED, 104)           \
    X(IDC_X_LABEL, 105)         \
    X(IDC_Y_LABEL, 106)         \
    X(IDC_X_ON, 107)            \
    X(IDC_X_OFF, 108)           \
    X(IDC_X_ZERO, 109)          \
    X(IDC_Y_ON, 110)            \
    X(IDC_Y_OFF, 111)           \
    X(IDC_Y_ZERO, 112)          \
    X(IDC_INDEX, 113)           \
    X(IDC_TOTAL, 114)           \
    X(IDC_LEARN, 115)           \
    X(IDC_FORGET, 116)          \
    X(IDC_CLEAR, 117)           \
    X(IDC_REWIND, 118)          \
    X(IDC_STOP, 119)            \
    X(IDC_RUN, 120)             \
    X(IDC_PLOT, 121)            \
    X(IDC_POSITION_GROUP, 122)

// Menu "DozMenu".
#define DOZ_MENU_IDS(X)            \
    X(IDM_X_AXIS, 1000)            \
    X(IDM_Y_AXIS, 1001)            \
    X(IDM_JOYSTICK, 1002)          \
    X(IDM_CALIBRATE, 1003)         \
    X(IDM_AUTO_INIT, 1004)         \
    X(IDM_SAVE_AXES, 1005)         \
    X(IDM_CONTROLLER_INFO, 1006)   \
    X(IDM_SELECT_CONTROLLER, 1007) \
    X(IDM_RESET, 1008)             \
    X(IDM_EXIT, 1009)              \
    X(IDM_HELP_TOPICS, 1100)       \
    X(IDM_WEB, 1101)               \
    X(IDM_ABOUT, 1102)

// Joystick configuration dialog "ConfigDialog"; each Y identifier is its X identifier plus 10.
#define DOZ_CONFIG_CONTROL_IDS(X) \
    X(IDC_CFG_X_AXIS, 200)        \
    X(IDC_CFG_X_DISPLAY, 201)     \
    X(IDC_CFG_X_FAST, 202)        \
    X(IDC_CFG_X_SLOW, 203)        \
    X(IDC_CFG_X_MAX, 204)         \
    X(IDC_CFG_X_MIN, 205)         \
    X(IDC_CFG_X_DEADBAND, 206)    \
    X(IDC_CFG_X_ZERO, 207)        \
    X(IDC_CFG_X_FLIP, 208)        \
    X(IDC_CFG_Y_AXIS, 210)        \
    X(IDC_CFG_Y_DISPLAY, 211)     \
    X(IDC_CFG_Y_FAST, 212)        \
    X(IDC_CFG_Y_SLOW, 213)        \
    X(IDC_CFG_Y_MAX, 214)         \
    X(IDC_CFG_Y_MIN, 215)         \
    X(IDC_CFG_Y_DEADBAND, 216)    \
    X(IDC_CFG_Y_ZERO, 217)        \
    X(IDC_CFG_Y_FLIP, 218)        \
    X(IDC_CFG_HELP, 220)

#define DOZ_DEFINE_CONTROL_ID(name, value) inline constexpr int name = value;
#define DOZ_DEFINE_MENU_ID(name, value) inline constexpr unsigned name = value;
DOZ_MAIN_CONTROL_IDS(DOZ_DEFINE_CONTROL_ID)
DOZ_MENU_IDS(DOZ_DEFINE_MENU_ID)
DOZ_CONFIG_CONTROL_IDS(DOZ_DEFINE_CONTROL_ID)
#undef DOZ_DEFINE_CONTROL_ID
#undef DOZ_DEFINE_MENU_ID

// Bitmap resources: the position plot's marker.
inline constexpr unsigned short IDB_MARKER = 4;

// The one timer of the main window: the 55 ms status tick.
inline constexpr unsigned POLL_TIMER_ID = 1;
inline constexpr unsigned kPollPeriod = 55;  // ms

// The help file the program asks the help engine for.
inline constexpr const char* kHelpFile = "brisko.hlp";

// The caption of the program's own message boxes, and the name its about box shows.
inline constexpr const char* kProgramCaption = "Doz";
