// The help engine: the program's HTML guide, shown by the desktop's browser.
#pragma once

#include <cstdint>

#include "types.h"

// Where the help engine finds a help file named "NAME.hlp": the page NAME.html in this folder
// beside the program file. The folder also holds the maker's page.
inline constexpr const char* kHelpFolder = "help";

namespace dozwin {
// As platform/help.h promises: the desktop's own help engine reads no HTML guide (and Windows no
// longer ships one), so the page opens in the desktop's browser.
BOOL WinHelpA(HWND owner, const char* helpFile, UINT command, std::uintptr_t data);
}  // namespace dozwin

#ifndef DOZ_KEEP_DESKTOP_NAMES
#define WinHelpA dozwin::WinHelpA
#endif
