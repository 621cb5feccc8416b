// Identifiers of the main window's controls, its menu items, the configuration dialog's controls
// and the timer.
#pragma once

// Main window "MainDialog".
inline constexpr int IDC_X_READOUT = 101;
inline constexpr int IDC_X_LED = 102;
inline constexpr int IDC_Y_READOUT = 103;
inline constexpr int IDC_Y_LED = 104;
inline constexpr int IDC_X_LABEL = 105;
inline constexpr int IDC_Y_LABEL = 106;
inline constexpr int IDC_X_ON = 107;
inline constexpr int IDC_X_OFF = 108;
inline constexpr int IDC_X_ZERO = 109;
inline constexpr int IDC_Y_ON = 110;
inline constexpr int IDC_Y_OFF = 111;
inline constexpr int IDC_Y_ZERO = 112;
inline constexpr int IDC_INDEX = 113;
inline constexpr int IDC_TOTAL = 114;
inline constexpr int IDC_LEARN = 115;
inline constexpr int IDC_FORGET = 116;
inline constexpr int IDC_CLEAR = 117;
inline constexpr int IDC_REWIND = 118;
inline constexpr int IDC_STOP = 119;
inline constexpr int IDC_RUN = 120;
inline constexpr int IDC_PLOT = 121;
inline constexpr int IDC_POSITION_GROUP = 122;

// Menu "DozMenu".
inline constexpr unsigned IDM_X_AXIS = 1000;
inline constexpr unsigned IDM_Y_AXIS = 1001;
inline constexpr unsigned IDM_JOYSTICK = 1002;
inline constexpr unsigned IDM_CALIBRATE = 1003;
inline constexpr unsigned IDM_AUTO_INIT = 1004;
inline constexpr unsigned IDM_SAVE_AXES = 1005;
inline constexpr unsigned IDM_CONTROLLER_INFO = 1006;
inline constexpr unsigned IDM_SELECT_CONTROLLER = 1007;
inline constexpr unsigned IDM_RESET = 1008;
inline constexpr unsigned IDM_EXIT = 1009;
inline constexpr unsigned IDM_HELP_TOPICS = 1100;
inline constexpr unsigned IDM_WEB = 1101;
inline constexpr unsigned IDM_ABOUT = 1102;

// Joystick configuration dialog "ConfigDialog"; each Y identifier is its X identifier plus 10.
inline constexpr int IDC_CFG_X_AXIS = 200;
// Open fills this list with "Axis 1" up to the controller's axis count and selects entry axis − 1;
// Accept stores the chosen entry plus 1, and keeps the axis when nothing is chosen.
inline constexpr int IDC_CFG_X_DISPLAY = 201;
// The display list's entries follow kDisplayNames, so entry k stands for display k; no choice
// reads back as -1, which shows the position.
inline constexpr int IDC_CFG_X_FAST = 202;
inline constexpr int IDC_CFG_X_SLOW = 203;
inline constexpr int IDC_CFG_X_MAX = 204;
inline constexpr int IDC_CFG_X_MIN = 205;
// Shown unsigned, so a dead band of -1 appears as 4294967295; on OK only the low 16 bits of the
// entered number are kept.
inline constexpr int IDC_CFG_X_DEADBAND = 206;
// Read with ParseLong, so text beyond the signed 32-bit range is stored as the nearest limit.
inline constexpr int IDC_CFG_X_ZERO = 207;
// Command compares the whole command word with this value, so only a click with notification code
// 0 turns the box's mark over.
inline constexpr int IDC_CFG_X_FLIP = 208;
inline constexpr int IDC_CFG_Y_AXIS = 210;
inline constexpr int IDC_CFG_Y_DISPLAY = 211;
inline constexpr int IDC_CFG_Y_FAST = 212;
inline constexpr int IDC_CFG_Y_SLOW = 213;
inline constexpr int IDC_CFG_Y_MAX = 214;
inline constexpr int IDC_CFG_Y_MIN = 215;
inline constexpr int IDC_CFG_Y_DEADBAND = 216;
inline constexpr int IDC_CFG_Y_ZERO = 217;
inline constexpr int IDC_CFG_Y_FLIP = 218;
// Asks the help engine for the keyword "joystick settings" and leaves the dialog open.
inline constexpr int IDC_CFG_HELP = 220;

// The one timer of the main window: the 55 ms status tick.
inline constexpr unsigned POLL_TIMER_ID = 1;
