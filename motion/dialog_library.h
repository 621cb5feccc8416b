// The dialog and controls library as the program sees it: the operations by name, bound through
// one table.
#pragma once

#include "lib/plondu/plondu.h"

void BindDialogLibrary(const PldApi* api);
// The bound table, or nullptr before the first binding.
const PldApi* BoundDialogLibrary();

namespace motion_detail {
extern const PldApi* gPld;
}

inline BOOL PldInit() {
    return motion_detail::gPld->Init();
}
inline std::int32_t PldAboutBox(HWND owner, const char* name, std::int32_t reserved) {
    return motion_detail::gPld->AboutBox(owner, name, reserved);
}
inline std::int32_t PldAxisSetupDialog(HWND owner, std::int16_t h, std::int16_t axis,
                                       std::int32_t a, std::int32_t b) {
    return motion_detail::gPld->AxisSetupDialog(owner, h, axis, a, b);
}
inline std::int32_t PldControllerInfoDialog(HWND owner, std::int16_t h, std::int32_t a,
                                            std::int32_t b) {
    return motion_detail::gPld->ControllerInfoDialog(owner, h, a, b);
}
inline std::int16_t PldInitAllAxes(std::int16_t h, std::int32_t a, std::int32_t b, std::int32_t c) {
    return motion_detail::gPld->InitAllAxes(h, a, b, c);
}
inline std::int16_t PldSaveAllAxes(std::int16_t h, std::int32_t a, std::int32_t b, std::int32_t c) {
    return motion_detail::gPld->SaveAllAxes(h, a, b, c);
}
inline std::int16_t PldSelectController(HWND owner, std::int16_t current, std::int32_t a,
                                        std::int32_t b) {
    return motion_detail::gPld->SelectController(owner, current, a, b);
}
