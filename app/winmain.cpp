/*
 * Starts the program, keeping any motion library a host bound before calling the entry.
 */
#include "app/winmain.h"

#include "app/library_binding.h"
#include "app/main_dialog.h"
#include "motion/motion_library.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (BoundMotionLibrary() == nullptr) BindEmbeddedLibraries();
    RunMainWindow(instance);
    return 0;
}
