// The platform's basic types on Windows: the desktop's own. The program built for the real
// Windows API finds these headers before the platform's (platform/win32/CMakeLists.txt), so it
// calls the desktop's operations under the names it always uses; where the desktop's answer breaks
// one of the platform's rules, a header maps the name to the backend's own (namespace dozwin).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef STRICT
#define STRICT
#endif
#include <windows.h>

#include <cstdint>
