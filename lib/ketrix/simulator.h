/* The embedded simulated controllers: the motion library the program ships with. */
#ifndef KETRIX_SIMULATOR_H
#define KETRIX_SIMULATOR_H

#include "lib/ketrix/ketrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Creates the simulator afresh (every controller closed, every axis at rest at 0) and returns its
 * table. `host` must outlive every later call. */
const KtxApi* KetrixSimulator(const KtxHost* host);

#ifdef __cplusplus
}
#endif

#endif
