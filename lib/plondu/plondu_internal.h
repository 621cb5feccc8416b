// Pieces of the dialog library shared between its files.
#pragma once

#include <cstdint>

#include "platform/types.h"

BOOL PlonduRegisterControls();
std::int32_t PlonduAboutBox(HWND owner, const char* name, std::int32_t reserved);
std::int32_t PlonduAxisSetupDialog(HWND owner, std::int16_t handle, std::int16_t axis, std::int32_t,
                                   std::int32_t);
std::int32_t PlonduControllerInfoDialog(HWND owner, std::int16_t handle, std::int32_t,
                                        std::int32_t);
std::int16_t PlonduSelectController(HWND owner, std::int16_t current, std::int32_t, std::int32_t);
