// The program's templates, added to the platform's registry at start.
#include "res/resources.h"

void RegisterProgramTemplates() {
    static const DialogTemplate* const kDialogs[] = {&kMainDialogTemplate, &kConfigDialogTemplate};
    static const MenuTemplate* const kMenus[] = {&kDozMenuTemplate};
    AddDialogTemplates(kDialogs);
    AddMenuTemplates(kMenus);
    static const BitmapResource* const kBitmaps[] = {&kMarkerBitmap};
    AddBitmapResources(kBitmaps);
}
