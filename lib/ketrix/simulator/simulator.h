/* The embedded simulated controllers: the motion library the program ships with. */
#ifndef KETRIX_SIMULATOR_H
#define KETRIX_SIMULATOR_H

#include "lib/ketrix/api/ketrix.h"
#include "lib/ketrix/config/configuration.h" /* the controllers file it reads */

#ifdef __cplusplus
extern "C" {
#endif

/* Creates the simulator afresh and returns its table: the built-in controllers and those of the
 * controllers file (simulator_parameters.h), every one closed, every axis switched off at rest at
 * 0 in point mode, no point taught. Handles of an earlier simulator are no longer open. `host`
 * must outlive every later call; its clock drives all motion. */
const KtxApi* KetrixSimulator(const KtxHost* host);

/* Ends the simulator and frees all it holds. Its table must not be called again until the next
 * KetrixSimulator call; the test hooks answer as if no simulator had been made. */
void KetrixEndSimulator(void);

#ifdef __cplusplus
}
#endif

#endif
