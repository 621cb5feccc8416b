// The mouse cursor: the desktop's.
#pragma once

#include "types.h"
