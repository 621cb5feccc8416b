// The dialog library's store of every axis's controller parameters, and its list of the
// motion library's controllers. Non-visual: the dialogs build on these.
#pragma once

#include <cstdint>

// Results beside 0 (done) and the motion library's own codes (a handle that is not open, a
// controller that does not answer).
inline constexpr std::int16_t PLONDU_ERR_NO_STORE = -101;       // no store file yet
inline constexpr std::int16_t PLONDU_ERR_NOT_SAVED = -102;      // nothing saved for this controller
inline constexpr std::int16_t PLONDU_ERR_DAMAGED_STORE = -103;  // unreadable or incomplete
inline constexpr std::int16_t PLONDU_ERR_WRITE_FAILED = -104;
// The motion library reported an axis count that no controller can have (below 0 or above
// KTX_MAX_AXES): nothing is read, stored or loaded.
inline constexpr std::int16_t PLONDU_ERR_BAD_AXIS_COUNT = -105;

// Stores every axis's parameters (maximum velocity, acceleration and deceleration, following-
// error limit, soft limits, servo lag, settle window) of the controller open under `handle`, by
// its controller number, replacing what was stored for that number. Other controllers' entries
// stay. The file is replaced whole, never left half-written. 0 or an error code.
std::int16_t PlonduSaveAllAxes(std::int16_t handle);

// After PlonduSaveAllAxes gave PLONDU_ERR_WRITE_FAILED: the file and the system's reason
// ("/home/op/.config/doz/axes.ini: No space left on device"); "" after any other outcome.
const char* PlonduStoreWriteError();

// Loads the stored parameters into every axis of the controller open under `handle`. Only a
// complete and valid entry for every axis is loaded; a missing or damaged store changes nothing
// and gives its code. 0 or an error code.
std::int16_t PlonduInitAllAxes(std::int16_t handle);

// The store file: by default $XDG_CONFIG_HOME/doz/axes.ini, else ~/.config/doz/axes.ini.
// nullptr or "" goes back to the default.
void PlonduSetAxisStorePath(const char* path);
const char* PlonduAxisStorePath();

inline constexpr int PLONDU_CONTROLLER_TEXT_SIZE = 128;

struct PlonduControllerEntry {
    std::int16_t number;
    char text[PLONDU_CONTROLLER_TEXT_SIZE];  // terminated description for the selection dialog
};

// Fills up to `capacity` entries, by rising controller number, and returns how many controllers
// there are (which may be more than `capacity`).
std::int16_t PlonduListControllers(PlonduControllerEntry* entries, std::int16_t capacity);
