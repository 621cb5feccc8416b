// The mouse cursor: the desktop's standard shapes, shown over every window of the program.
#pragma once

#include "platform/types.h"

// The standard cursors, by the identifiers LoadCursorA takes with no instance.
inline const char* const IDC_ARROW = MAKEINTRESOURCEA(32512);  // the ordinary pointer
inline const char* const IDC_WAIT = MAKEINTRESOURCEA(32514);   // the hourglass: please wait

// The standard cursor `name` when `instance` is null; nullptr for any other name or instance.
// The handle stays valid for the whole run and needs no freeing.
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);

// Shows `cursor` (nullptr: no cursor at all) over the program's windows until the next call and
// returns the cursor it replaces. At the start of a run the arrow is shown.
HCURSOR SetCursor(HCURSOR cursor);
