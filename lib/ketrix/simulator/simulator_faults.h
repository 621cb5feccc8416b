/* Test-only control of the simulator: fault injection and a look inside an axis.
 *
 * For the scenario runner and tests. To run the program on the simulator with a driven clock,
 * give KetrixSimulator() a KtxHost whose `milliseconds` reads the driven clock, whose `delay`
 * moves that clock on (a slow read then costs time without sleeping), and whose `post` queues
 * the message for the window. Then use the calls below, which act on the simulator made by the
 * last KetrixSimulator() call. Controllers are named by number, so faults can be set before the
 * program opens them. Every fault lasts until it is undone or the simulator is made afresh. */
#ifndef KETRIX_SIMULATOR_FAULTS_H
#define KETRIX_SIMULATOR_FAULTS_H

/* The product is built without these (link ketrix_simulator_hooks for them). */
#ifndef DOZ_TEST_HOOKS
#error "the simulator's test faults exist in builds with DOZ_TEST_HOOKS only"
#endif

#include <stdint.h>

#include "lib/ketrix/api/ketrix.h"
#include "lib/ketrix/api/operations.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The next `count` calls of `operation` fail with `code` (a negative error code) and do nothing
 * else: the failure is remembered for KtxCheckError and notified as a real one would be. A count
 * of 0 cancels. Returns 0, or KTX_ERR_BAD_ARGUMENT for an unknown operation or a code >= 0. */
int16_t KetrixFailNextCalls(KtxOperation operation, uint32_t count, int16_t code);

/* A frozen axis's motor no longer follows the command (a stalled or jammed drive): on a servo
 * the following error grows until it faults. `frozen` 0 thaws it. */
int16_t KetrixFreezeAxis(int16_t controller, int16_t axis, int32_t frozen);

/* Adds `offset` to the axis's following error as reported and as checked against its limit. */
int16_t KetrixSetFollowingErrorOffset(int16_t controller, int16_t axis, double offset);

/* Every read of the controller (configuration, position, velocity, following error, status)
 * waits `milliseconds` more, through the host's `delay` hook, beyond its configured delay. */
int16_t KetrixSetExtraReadDelay(int16_t controller, uint32_t milliseconds);

/* The `readNumber`-th read of the controller from now (1: the next) waits `milliseconds` more,
 * once, beyond every other delay; a read is one the controller answers. Several may be pending,
 * on the same read too (they add up). Returns KTX_ERR_BAD_ARGUMENT for a `readNumber` of 0. */
int16_t KetrixDelayRead(int16_t controller, uint32_t readNumber, uint32_t milliseconds);

/* A controller that does not answer fails every call, KtxOpen included, with
 * KTX_ERR_NO_RESPONSE; KtxClose still releases the handle. `unresponsive` 0 restores it. */
int16_t KetrixSetUnresponsive(int16_t controller, int32_t unresponsive);

/* Undoes every fault above, on every controller. */
void KetrixClearFaults(void);

/* The inside of one axis, for tests and state dumps. Reading it costs no time and no delay. */
typedef struct KtxAxisSnapshot {
    double commandPosition;
    double actualPosition;
    double commandVelocity; /* signed; what the profile commands now, not the programmed value */
    double programmedVelocity;
    double followingError; /* as reported, offset included */
    int32_t enabled;
    int32_t faulted;
    int32_t moving;
    int16_t mode;
    int16_t direction;
} KtxAxisSnapshot;

/* Brings the controller up to the host's clock, then fills `snapshot`. */
int16_t KetrixAxisSnapshot(int16_t controller, int16_t axis, KtxAxisSnapshot* snapshot);

#ifdef __cplusplus
}
#endif

#endif
