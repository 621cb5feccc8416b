#include "app/winmain.h"

#include "app/main_dialog.h"
#include "motion/dialog_library.h"
#include "platform/window.h"
#include "res/resources.h"

int WinMain(HINSTANCE instance, HINSTANCE, const char*, int) {
    RegisterProgramTemplates();
    PldInit();
    DialogBoxParamA(instance, "MainDialog", nullptr, MainDlgProc, 0);
    return 0;
}
