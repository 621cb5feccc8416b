// Qt backend: the help engine.
// Implements: WinHelpA. The viewer itself comes with the help text; until then no request is
// taken, which the program treats like a missing help file.
#include "platform/help.h"

BOOL WinHelpA(HWND, const char*, UINT, std::uintptr_t) {
    return FALSE;
}
