// The library's dialog templates and the identifiers of the controls its dialogs read and fill,
// for its dialog procedures, for tests that answer the dialogs, and for scenario scripts.
#pragma once

#include "lib/ketrix/api/axis_parameters.h"

inline constexpr const char* PLD_ABOUT_TEMPLATE = "PldAboutBox";
inline constexpr const char* PLD_AXIS_SETUP_TEMPLATE = "PldAxisSetup";
inline constexpr const char* PLD_CONTROLLER_INFO_TEMPLATE = "PldControllerInfo";
inline constexpr const char* PLD_SELECT_TEMPLATE = "PldSelectController";
// The selection with the controllers file's problems under it.
inline constexpr const char* PLD_SELECT_PROBLEMS_TEMPLATE = "PldSelectControllerProblems";

// X(name, value) once per control. The axis setup's fields follow the motion library's parameter
// order: field PLD_SETUP_FIRST_FIELD + i holds parameter i. The information dialog's axis table
// has one row per axis from PLD_INFO_FIRST_ROW on, PLD_INFO_ROW_STRIDE identifiers a row: number,
// state, mode, position.
#define PLD_DIALOG_CONTROL_IDS(X)           \
    X(PLD_ABOUT_NAME, 100)                  \
    X(PLD_ABOUT_VERSION, 101)               \
    X(PLD_ABOUT_CONTROLLER, 102)            \
    X(PLD_ABOUT_NOTE, 103)                  \
    X(PLD_SETUP_MAX_VELOCITY, 200)          \
    X(PLD_SETUP_ACCELERATION, 201)          \
    X(PLD_SETUP_DECELERATION, 202)          \
    X(PLD_SETUP_FOLLOWING_ERROR_LIMIT, 203) \
    X(PLD_SETUP_SOFT_LIMIT_LOW, 204)        \
    X(PLD_SETUP_SOFT_LIMIT_HIGH, 205)       \
    X(PLD_SETUP_SERVO_LAG, 206)             \
    X(PLD_SETUP_SETTLE_WINDOW, 207)         \
    X(PLD_INFO_MODEL, 300)                  \
    X(PLD_INFO_NUMBER, 301)                 \
    X(PLD_INFO_AXES, 302)                   \
    X(PLD_INFO_POINTS, 303)                 \
    X(PLD_INFO_FIRST_ROW, 310)              \
    X(PLD_SELECT_LIST, 400)                 \
    X(PLD_SELECT_PROBLEMS, 401)

#define PLD_DEFINE_ID(name, value) inline constexpr int name = value;
PLD_DIALOG_CONTROL_IDS(PLD_DEFINE_ID)
#undef PLD_DEFINE_ID

inline constexpr int PLD_SETUP_FIRST_FIELD = PLD_SETUP_MAX_VELOCITY;
static_assert(PLD_SETUP_SETTLE_WINDOW - PLD_SETUP_FIRST_FIELD == KTX_AXIS_PARAMETER_COUNT - 1,
              "one setup field per axis parameter");

inline constexpr int PLD_INFO_ROW_STRIDE = 4;
// The control of `column` (0 number, 1 state, 2 mode, 3 position) in the row of `axis` (from 1).
constexpr int PldInfoCell(int axis, int column) {
    return PLD_INFO_FIRST_ROW + (axis - 1) * PLD_INFO_ROW_STRIDE + column;
}
