// Painting: the desktop's.
#pragma once

#include "types.h"
