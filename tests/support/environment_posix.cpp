/*
 * Wraps POSIX setenv and unsetenv; SetEnvironment overwrites any value already set.
 */
#include <cstdlib>

#include "tests/support/environment.h"

void SetEnvironment(const char* name, const std::string& value) {
    ::setenv(name, value.c_str(), 1);
}

void UnsetEnvironment(const char* name) {
    ::unsetenv(name);
}
