/* The embedded simulated controllers: the motion library the program ships with. */
#ifndef KETRIX_SIMULATOR_H
#define KETRIX_SIMULATOR_H

#include "lib/ketrix/api/ketrix.h"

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

/* The controllers file read by the next KetrixSimulator() call. NULL (or "") goes back to the
 * default: $XDG_CONFIG_HOME/doz/controllers.ini, or ~/.config/doz/controllers.ini. */
void KetrixSetConfigurationPath(const char* path);

/* The path the last KetrixSimulator() call read (or would have read), terminated. */
const char* KetrixConfigurationPath(void);

/* What the last KetrixSimulator() call found wrong in the controllers file, one problem a line
 * ("path:line: what"), or "" when it was clean or absent. Valid until the next
 * KetrixSimulator() call. */
const char* KetrixConfigurationDiagnostics(void);

#ifdef __cplusplus
}
#endif

#endif
