// The dialog library's templates: plain data. Its dialogs run from them, and the Windows build
// compiles them into the program file's resources, where the desktop reads templates.
#pragma once

#include <span>

#include "lib/ketrix/api/axis_parameters.h"
#include "platform/templates.h"

namespace plondu {

extern const DialogTemplate kAboutTemplate;
extern const DialogTemplate kAxisSetupTemplate;
extern const DialogTemplate kControllerInfoTemplate;
extern const DialogTemplate kSelectTemplate;
// The selection, wider and with the problems under the buttons: a controller the file declares
// wrongly is missing from the list, and the operator must see why.
extern const DialogTemplate kSelectWithProblemsTemplate;

// Every template above.
std::span<const DialogTemplate* const> DialogTemplates();

// Labels and units of the parameters, in the motion library's parameter order.
struct FieldLook {
    const char* label;
    const char* unit;
};
inline constexpr FieldLook kAxisFields[KTX_AXIS_PARAMETER_COUNT] = {
    {"Maximum velocity", "counts/min"},
    {"Acceleration", "counts/s\xB2"},
    {"Deceleration", "counts/s\xB2"},
    {"Following-error limit", "counts"},
    {"Soft limit low", "counts"},
    {"Soft limit high", "counts"},
    {"Servo lag", "ms"},
    {"Settle window", "counts"},
};

}  // namespace plondu
