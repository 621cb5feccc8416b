// Placeholder: the full simulator replaces this file.
#include "lib/ketrix/simulator.h"

const KtxApi* KetrixSimulator(const KtxHost*) { return nullptr; }
