// The process environment for tests, the same on every system (one implementation per system:
// environment_posix.cpp, environment_win32.cpp).
#pragma once

#include <string>

// Sets `name` to `value` for this process and the programs it starts.
void SetEnvironment(const char* name, const std::string& value);
// Removes `name` from this process's environment.
void UnsetEnvironment(const char* name);
