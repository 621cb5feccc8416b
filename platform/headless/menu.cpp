// Headless menus: the items of a dialog's menu template and their check marks. Implements menu.h.
#include "platform/menu.h"
#include "platform/headless/state.h"

using namespace headless::detail;

namespace {
// Looks for the item by id in the menu of the window that owns the handle. If two items share an
// id, the first in template order wins. The answer is null for an unknown menu or id.
MenuItem* Item(HMENU menu, UINT id) {
    Window* w = FindMenuOwner(menu);
    if (!w) return nullptr;
    for (MenuItem& item : w->menu) {
        if (item.id == id) return &item;
    }
    return nullptr;
}
std::string MenuName(HMENU menu) {
    Window* w = FindMenuOwner(menu);
    return w ? w->name + ".menu" : "NULL";
}
}  // namespace

HMENU GetMenu(HWND window) {
    HMENU menu = MenuHandle(Find(window));
    Line("GetMenu(" + Arg(window) + ") = " + MenuName(menu));
    return menu;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
    MenuItem* item = Item(menu, id);
    // A missing item answers with all bits set; an existing one reports only its check bit.
    const UINT state = item ? (item->checked ? MF_CHECKED : 0u) : 0xFFFFFFFFu;
    Line("GetMenuState(" + MenuName(menu) + ", " + std::to_string(id) + ", " + Hex(flags) +
         ") = " + Hex(state));
    return state;
}

namespace headless {

// Unlike CheckMenuItem, this writes no trace line.
bool SetMenuCheck(HWND window, UINT id, bool checked) {
    MenuItem* item = Item(MenuHandle(Find(window)), id);
    if (item) item->checked = checked;
    return item != nullptr;
}

}  // namespace headless

// Items are always found by id. Every flag bit other than MF_CHECKED is ignored, and the answer is
// the earlier check state, or all bits set if there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check) {
    MenuItem* item = Item(menu, id);
    DWORD previous = 0xFFFFFFFFu;
    if (item) {
        previous = item->checked ? MF_CHECKED : MF_UNCHECKED;
        item->checked = (check & MF_CHECKED) != 0;
    }
    Line("CheckMenuItem(" + MenuName(menu) + ", " + std::to_string(id) + ", " +
         ((check & MF_CHECKED) ? "MF_CHECKED" : "MF_UNCHECKED") + ") = " + Hex(previous));
    return previous;
}
