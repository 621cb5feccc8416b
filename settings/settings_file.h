// The settings file brisko.ini beside the program file (or the user's own copy of it): its path,
// the two axis sections and the window settings. Every reading gives the key's default when the
// file, the section or the key is missing; numbers are read and written in the C locale whatever
// the process locale is.
#pragma once

#include <cstdint>
#include <string>

#include "core/program_state.h"
#include "platform/types.h"

// The settings file's path: the program file's folder with the file name "brisko.ini". Both '/'
// and '\' end a folder. Empty when the program file's path, or the settings file's path with its
// terminator, does not fit in kIniPathSize characters: reads then give the defaults and writes do
// nothing.
std::string SettingsPathFor(const std::string& programFile);
// Composes gState.iniPath from the running program file (GetModuleFileNameA): the file beside
// it when its folder can be written, else the user's own copy (made from the file beside the
// program the first time), or the file beside it still when the user has no configuration folder.
void ComposeIniPath();

// Fills `record` from the section ("X Axis" or "Y Axis"). An `Axis` above `axisCount` (both taken
// as signed 16-bit) becomes `defaultAxis`; `Flip` defaults to `defaultAxis` - 1.
void LoadAxisSettings(const char* path, const char* section, AxisSettings& record,
                      std::int16_t defaultAxis, std::int16_t axisCount);
// Writes the record's ten keys into the section, in the order they are read. True when every
// write succeeded; the close ignores the answer, the file then keeps what it had.
bool SaveAxisSettings(const char* path, const char* section, const AxisSettings& record);
// The orderly close's window settings: XPos and YPos (only when the window is not minimised),
// ControllerID, AutoInit; with Auto-Initialize checked, the dialog library then keeps every
// axis's settings. True when every write succeeded.
bool SaveWindowSettings(HWND window);

// Takes the settings file for this run before anything is read: false when another Doz holds
// it (the operator is told, and this one must end without writing). A file too large to be read
// is said once; its keys then read as their defaults and it is never written. With no settings
// path there is nothing to take.
bool ClaimSettingsFile(HWND window);
// Lets another Doz have the file; the orderly close's last step with it.
void ReleaseSettingsFile();

// The start-up reads, in the order start-up makes them.
// Moves the window to the stored XPos, YPos (default 100, 100), keeping its size.
void RestoreWindowPosition(HWND window);
// Checks or unchecks Auto-Initialize from the stored AutoInit (default 0).
void RestoreAutoInit(HWND window);
// gState.controllerId from the stored ControllerID (default 0, low 16 bits).
void RestoreControllerId();
// Both axis records, X with axis 1 and Y with axis 2 as the defaults.
void LoadBothAxes(std::int16_t axisCount);
// True when the stored Calibrated is nonzero: the file's joystick zero and range then stand.
bool StoredCalibrated();
// The configuration dialog's mark: both axes' Zero and Range as the records hold them, then
// Calibrated = "1" in General, so the file never says "calibrated" beside another zero. True when
// all were written.
bool MarkCalibrated();

// The file's number texts, in the C locale (exposed for the configuration dialog's fields).
std::string FormatReal(double value);      // "%f": six decimals, point as separator
double ParseReal(const char* text);        // strtod: the longest number at the start, else 0
std::int32_t ParseLong(const char* text);  // strtol base 10, held to the signed 32-bit range
