// The label in front of an axis's readout.
#pragma once

#include "core/program_state.h"
#include "platform/types.h"

// Sets the label's text from the record's `display`: 0 "Pos", 1 "Vel", 2 "Err". Any other value
// leaves the label as it was and sends it nothing.
void UpdateReadoutLabel(HWND label, const AxisSettings& axis);
