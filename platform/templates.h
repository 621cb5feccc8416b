// Window and menu templates: plain data shared by both backends.
#pragma once

#include <span>

#include "platform/types.h"

struct DialogItemTemplate {
    int id;                 // -1 for controls that have none
    const char* className;  // "BUTTON", "STATIC", "EDIT", "COMBOBOX" or a registered class
    DWORD style;
    short x, y, width, height;  // dialog units
    const char* text;           // nullptr: no text
};

struct DialogTemplate {
    const char* name;
    DWORD style;
    short x, y, width, height;  // dialog units
    const char* menu;           // menu template name or nullptr
    const char* caption;
    const char* fontName;
    int fontPoints;
    std::span<const DialogItemTemplate> items;
};

struct MenuItemTemplate {
    int level;         // 0: a drop-down on the bar; 1: an item of the last drop-down
    const char* text;  // nullptr: a separator
    UINT id;
};

struct MenuTemplate {
    const char* name;
    std::span<const MenuItemTemplate> items;
};

// The registry both backends create dialogs and menus from. The program, the libraries and the
// tools add their templates before their dialogs first run; a name already there keeps its first
// template. The templates must outlive every use.
void AddDialogTemplates(std::span<const DialogTemplate* const> templates);
void AddMenuTemplates(std::span<const MenuTemplate* const> templates);

// The template added under `name`; nullptr if none.
const DialogTemplate* FindDialogTemplate(const char* name);
const MenuTemplate* FindMenuTemplate(const char* name);
