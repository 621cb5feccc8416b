// The one place that names the implementations of the libraries the program ships with.
#include "app/library_binding.h"

#include "lib/ketrix/dispatch/motion_library.h"
#include "motion/dialog_library.h"
#include "motion/motion_library.h"

void BindEmbeddedLibraries() {
    // The simulator, and a driver for each LinuxCNC machine of the controllers file.
    BindMotionLibrary(KetrixMotionLibrary(PlatformMotionHost()));
    BindDialogLibrary(PlonduLibrary());
}
