#include "app/startup.h"

#include "platform/window.h"

// The start-up sequence (settings, joystick checks, controller, timer, capture) comes with the
// settings and connection work; until then the window opens idle.
BOOL StartUp(HWND) {
    return TRUE;
}

// Until the full close sequence exists, closing at least takes the window down.
BOOL ShutDown(HWND window) {
    DestroyWindow(window);
    return TRUE;
}
