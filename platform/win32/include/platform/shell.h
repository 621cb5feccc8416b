// The desktop shell.
#pragma once

#include "types.h"
// needs <windows.h> (types.h) first
#include <shellapi.h>
