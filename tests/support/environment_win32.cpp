#include <cstdlib>

#include "tests/support/environment.h"

void SetEnvironment(const char* name, const std::string& value) {
    ::_putenv_s(name, value.c_str());
}

void UnsetEnvironment(const char* name) {
    ::_putenv_s(name, "");  // an empty value removes the variable here
}
