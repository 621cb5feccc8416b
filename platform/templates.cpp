// The template registry both backends find templates in.
#include "platform/templates.h"

#include <cstring>
#include <vector>

namespace {

// One vector per template type, built on its first use.
template <typename Template>
std::vector<const Template*>& Registered() {
    static std::vector<const Template*> registered;
    return registered;
}

template <typename Template>
const Template* Find(const char* name) {
    if (name == nullptr) return nullptr;
    // A linear search by exact, case-sensitive name; a null name finds nothing.
    for (const Template* t : Registered<Template>()) {
        if (std::strcmp(name, t->name) == 0) return t;
    }
    return nullptr;
}

template <typename Template>
void Add(std::span<const Template* const> templates) {
    for (const Template* t : templates) {
        // Null entries are skipped, and a name already registered keeps its first template, so
        // later duplicates are dropped silently.
        if (t != nullptr && Find<Template>(t->name) == nullptr) Registered<Template>().push_back(t);
    }
}

}  // namespace

const DialogTemplate* FindDialogTemplate(const char* name) {
    return Find<DialogTemplate>(name);
}

const MenuTemplate* FindMenuTemplate(const char* name) {
    return Find<MenuTemplate>(name);
}

void AddDialogTemplates(std::span<const DialogTemplate* const> templates) {
    Add(templates);
}

void AddMenuTemplates(std::span<const MenuTemplate* const> templates) {
    Add(templates);
}
