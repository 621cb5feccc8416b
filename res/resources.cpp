// Finds templates by name: the program's own first, then those the libraries added.
#include <cstring>
#include <vector>

#include "res/resources.h"

namespace {

std::vector<const DialogTemplate*>& AddedDialogs() {
    static std::vector<const DialogTemplate*> added;
    return added;
}

}  // namespace

const DialogTemplate* FindDialogTemplate(const char* name) {
    if (name == nullptr) return nullptr;
    if (std::strcmp(name, kMainDialogTemplate.name) == 0) return &kMainDialogTemplate;
    for (const DialogTemplate* t : AddedDialogs()) {
        if (std::strcmp(name, t->name) == 0) return t;
    }
    return nullptr;
}

const MenuTemplate* FindMenuTemplate(const char* name) {
    if (name != nullptr && std::strcmp(name, kDozMenuTemplate.name) == 0) return &kDozMenuTemplate;
    return nullptr;
}

void AddDialogTemplates(std::span<const DialogTemplate* const> templates) {
    for (const DialogTemplate* t : templates) {
        if (FindDialogTemplate(t->name) == nullptr) AddedDialogs().push_back(t);
    }
}
