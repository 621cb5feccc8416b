// The dialog and controls library: readout and lamp controls, and dialogs that work on an open
// controller. A C-style table so that tests can stand in for the dialogs.
#pragma once

#include <cstdint>

#include "lib/ketrix/api/ketrix.h"
#include "platform/types.h"

inline constexpr const char* PLONDU_READOUT_CLASS = "PLONDU_ReadoutWindowClass";
inline constexpr const char* PLONDU_LED_CLASS = "PLONDU_LEDWindowClass";

// Lamp states, sent with BM_SETCHECK.
inline constexpr WPARAM LED_OFF = 0;
inline constexpr WPARAM LED_ON = 1;
inline constexpr WPARAM LED_ALERT = 2;

// The table of entry points, one per operation of lib/plondu/plondu_operations.def, in its order.
struct PldApi {
#define PLD_OPERATION(Name, ordinal, result, parameters, arguments) result(*Name) parameters;
#include "lib/plondu/plondu_operations.def"
};

// The library itself: its controls drawn through the platform, its dialogs run from its own
// templates.
const PldApi* PlonduLibrary();

// The motion library the dialogs and the axis store work on: the same table the program calls
// (binding the program's motion library binds it here too). Until a table is bound, operations
// that need a controller give KTX_ERR_DRIVER_NOT_LOADED and the controller list is empty.
void PlonduBindMotionLibrary(const KtxApi* api);
const KtxApi* PlonduMotionLibrary();
