// Qt backend: the menu bar of a dialog, built from a menu template.
// Implements: GetMenu, GetMenuState, CheckMenuItem; the menu bar and its WM_COMMAND.
// Items are checkable actions only while they carry a check mark, and choosing an item never
// changes its mark by itself: the window procedure does that.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <map>

#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/qt/qt_backend.h"
#include "platform/templates.h"
#include "platform/window.h"

namespace dozqt {
namespace {

constexpr UINT kNoItem = 0xFFFFFFFF;
constexpr UINT kGrayed = 0x0001;      // MF_GRAYED
constexpr UINT kByPosition = 0x0400;  // MF_BYPOSITION
constexpr const char* kCheckedProperty = "dozChecked";

std::map<std::uintptr_t, Menu>& Menus() {
    return Backend().menus;
}

Menu* FindMenu(HMENU menu) {
    auto it = Menus().find(reinterpret_cast<std::uintptr_t>(menu));
    return it == Menus().end() ? nullptr : &it->second;
}

bool IsChecked(const QAction* action) {
    return action->property(kCheckedProperty).toBool();
}

void SetChecked(QAction* action, bool checked) {
    action->setProperty(kCheckedProperty, checked);
    action->setCheckable(checked);
    action->setChecked(checked);
}

}  // namespace

HMENU BuildMenuBar(const char* templateName, QWidget* owner, HWND window, QWidget** barOut) {
    *barOut = nullptr;
    const MenuTemplate* t = FindMenuTemplate(templateName);
    if (t == nullptr) return nullptr;
    auto* bar = new QMenuBar(owner);
    bar->setNativeMenuBar(false);  // inside the window, as the program's users expect
    Menu menu;
    menu.bar = bar;
    QMenu* dropDown = nullptr;
    for (const MenuItemTemplate& item : t->items) {
        if (item.level == 0) {
            dropDown = bar->addMenu(FromAnsi(item.text));
            continue;
        }
        if (dropDown == nullptr) continue;
        if (item.text == nullptr) {
            dropDown->addSeparator();
            continue;
        }
        QAction* action = dropDown->addAction(FromAnsi(item.text));
        action->setObjectName(QStringLiteral("menu_%1").arg(item.id));
        action->setData(item.id);
        SetChecked(action, false);
        const UINT id = item.id;
        QObject::connect(action, &QAction::triggered, action, [action, window, id] {
            // Qt has already flipped a checkable action; the mark stays as the program set it.
            SetChecked(action, IsChecked(action));
            SendMessageA(window, WM_COMMAND, MAKELONG(static_cast<WORD>(id), 0), 0);
        });
        menu.items[id] = action;
    }
    const std::uintptr_t handle = (Backend().nextMenu++ << 16) | 0x4D;
    Menus()[handle] = menu;
    *barOut = bar;
    return reinterpret_cast<HMENU>(handle);
}

void ForgetMenu(HMENU menu) {
    Menus().erase(reinterpret_cast<std::uintptr_t>(menu));
}

QAction* MenuAction(HMENU handle, UINT id) {
    Menu* menu = FindMenu(handle);
    if (menu == nullptr) return nullptr;
    auto it = menu->items.find(id);
    return it == menu->items.end() ? nullptr : it->second.data();
}

}  // namespace dozqt

using namespace dozqt;

HMENU GetMenu(HWND window) {
    Window* record = FindWindow(window);
    return record == nullptr ? nullptr : record->menu;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
    if ((flags & kByPosition) != 0) return kNoItem;
    QAction* action = MenuAction(menu, id);
    if (action == nullptr) return kNoItem;
    return (IsChecked(action) ? MF_CHECKED : MF_UNCHECKED) | (action->isEnabled() ? 0 : kGrayed);
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT check) {
    if ((check & kByPosition) != 0) return kNoItem;
    QAction* action = MenuAction(menu, id);
    if (action == nullptr) return kNoItem;
    const DWORD previous = IsChecked(action) ? MF_CHECKED : MF_UNCHECKED;
    SetChecked(action, (check & MF_CHECKED) != 0);
    return previous;
}
