// The help engine: shows the program's help file in a viewer window.
#pragma once

#include "platform/types.h"

inline constexpr UINT HELP_CONTENTS = 0x0003;  // open the help file at its contents
inline constexpr UINT HELP_QUIT = 0x0002;      // close the viewer, if one is open
inline constexpr UINT HELP_KEY = 0x0101;       // open at the section a keyword (`data`) names

// Where the help engine finds a help file named "NAME.hlp": the page NAME.html in the folder
// `kHelpFolder` beside the program file; the real backend falls back on the copy built into the
// program. The folder also holds the other pages shipped with the program (the maker's page).
inline constexpr const char* kHelpFolder = "help";

// Asks the help engine to act on `helpFile` for `owner`. `data` is the keyword's address for
// HELP_KEY and is ignored otherwise. Returns TRUE when the engine took the request, FALSE when
// it could not (no such file, say); it never shows a message of its own.
BOOL WinHelpA(HWND owner, const char* helpFile, UINT command, std::uintptr_t data);
