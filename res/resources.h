// The program's own templates.
#pragma once

#include "platform/templates.h"

extern const DialogTemplate kMainDialogTemplate;
extern const MenuTemplate kDozMenuTemplate;

// Adds the program's templates ("MainDialog", "DozMenu") to the platform's registry; the program
// does at start, and so does anything else that shows them (tests, tools). Adding twice is
// harmless.
void RegisterProgramTemplates();
