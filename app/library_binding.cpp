// The one place that names the implementations of the libraries the program ships with.
#include "app/library_binding.h"

#include "lib/ketrix/simulator/simulator.h"
#include "motion/dialog_library.h"
#include "motion/motion_library.h"

void BindEmbeddedLibraries() {
    BindMotionLibrary(KetrixSimulator(PlatformMotionHost()));
    BindDialogLibrary(PlonduLibrary());
}
