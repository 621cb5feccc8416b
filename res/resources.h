// The program's own templates.
#pragma once

#include <span>

#include "platform/bitmaps.h"
#include "platform/templates.h"

extern const DialogTemplate kMainDialogTemplate;
extern const DialogTemplate kConfigDialogTemplate;
extern const MenuTemplate kDozMenuTemplate;
extern const BitmapResource kMarkerBitmap;

// The program's templates and bitmaps, each once.
std::span<const DialogTemplate* const> ProgramDialogTemplates();
std::span<const MenuTemplate* const> ProgramMenuTemplates();
std::span<const BitmapResource* const> ProgramBitmaps();

// Adds the program's templates ("MainDialog", "ConfigDialog", "DozMenu") and its bitmap (the plot's
// marker) to the platform's registries; the program does at start, and so does anything else that
// shows them (tests, tools). Adding twice is harmless.
void RegisterProgramTemplates();
