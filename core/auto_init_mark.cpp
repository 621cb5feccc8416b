/*
 * Reads and sets the auto-initialise choice, which is kept only as the check mark on the menu item
 * IDM_AUTO_INIT, looked up by command.
 */
#include "core/auto_init_mark.h"

#include "core/resource_ids.h"
#include "platform/menu.h"
#include "platform/window.h"

bool AutoInitTicked(HWND window) {
    const UINT state = GetMenuState(GetMenu(window), IDM_AUTO_INIT, MF_BYCOMMAND);
    return state != 0xFFFFFFFFu && (state & MF_CHECKED) != 0;
}

void SetAutoInitTick(HWND window, bool ticked) {
    CheckMenuItem(GetMenu(window), IDM_AUTO_INIT,
                  MF_BYCOMMAND | (ticked ? MF_CHECKED : MF_UNCHECKED));
}
