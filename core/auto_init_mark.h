// The auto-initialise choice, which lives only as the check mark of the menu item IDM_AUTO_INIT.
#pragma once

#include "platform/types.h"

// True when the item of the window's menu is checked. A window without the item (GetMenuState
// answers 0xFFFFFFFF) counts as not checked.
bool AutoInitTicked(HWND window);
void SetAutoInitTick(HWND window, bool ticked);
