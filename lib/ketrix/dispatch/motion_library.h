/* The motion library the program binds: every controller the controllers file installs, each
 * driven by its own implementation (the embedded simulator, or a LinuxCNC driver per machine).
 * With no LinuxCNC machine declared it is the simulator's own table, call for call. */
#ifndef KETRIX_MOTION_LIBRARY_H
#define KETRIX_MOTION_LIBRARY_H

#include "lib/ketrix/api/ketrix.h"
#include "lib/ketrix/config/configuration.h" /* the controllers file it reads */

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the controllers file once, starts the simulator afresh on the simulated controllers and
 * a driver for each LinuxCNC machine (none connected until opened), and returns the table that
 * routes each call to the implementation behind its controller number or handle. Handles of an
 * earlier start are no longer open. `host` must outlive every later call. */
const KtxApi* KetrixMotionLibrary(const KtxHost* host);

/* Closes every open LinuxCNC connection (its jogging axes brought to rest first), ends the
 * simulator and frees all the library holds. */
void KetrixEndMotionLibrary(void);

#ifdef __cplusplus
}
#endif

#endif
