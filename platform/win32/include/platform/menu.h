// The menu of a dialog window: the desktop's.
#pragma once

#include "types.h"
