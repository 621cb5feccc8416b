#include "app/winmain.h"

#include "app/library_binding.h"
#include "app/main_dialog.h"
#include "motion/motion_library.h"

int WinMain(HINSTANCE instance, HINSTANCE, const char*, int) {
    if (BoundMotionLibrary() == nullptr) BindEmbeddedLibraries();
    RunMainWindow(instance);
    return 0;
}
