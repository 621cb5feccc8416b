// The program's own templates (the registry that finds them is declared in platform/templates.h).
#pragma once

#include "platform/templates.h"

extern const DialogTemplate kMainDialogTemplate;
extern const MenuTemplate kDozMenuTemplate;
