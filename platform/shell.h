// The desktop shell.
#pragma once

#include "platform/types.h"

// Opens `file` (a web address, say) with the desktop's default handler for `verb` (nullptr: the
// default action). Returns a value above 32 on success, 32 or less on failure.
HINSTANCE ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                        const char* directory, int show);
