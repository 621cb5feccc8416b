// The program's templates and bitmaps, and their adding to the platform's registries at start.
#include "res/resources.h"

std::span<const DialogTemplate* const> ProgramDialogTemplates() {
    static const DialogTemplate* const kDialogs[] = {&kMainDialogTemplate, &kConfigDialogTemplate};
    return kDialogs;
}

std::span<const MenuTemplate* const> ProgramMenuTemplates() {
    static const MenuTemplate* const kMenus[] = {&kDozMenuTemplate};
    return kMenus;
}

std::span<const BitmapResource* const> ProgramBitmaps() {
    static const BitmapResource* const kBitmaps[] = {&kMarkerBitmap};
    return kBitmaps;
}

void RegisterProgramTemplates() {
    AddDialogTemplates(ProgramDialogTemplates());
    AddMenuTemplates(ProgramMenuTemplates());
    AddBitmapResources(ProgramBitmaps());
}
