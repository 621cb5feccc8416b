/* The simulator's controller parameters and its list of controllers: what the dialog library's
 * axis setup, axis store and controller selection need beyond the KtxApi table.
 *
 * These act on the simulator made by the last KetrixSimulator() call. With no simulator they
 * fail with KTX_ERR_BAD_HANDLE (or report no controllers). */
#ifndef KETRIX_SIMULATOR_PARAMETERS_H
#define KETRIX_SIMULATOR_PARAMETERS_H

#include <stdint.h>

#include "lib/ketrix/ketrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One axis's controller parameters, in controller units and seconds. */
typedef struct KtxAxisParameters {
    double maxVelocity;         /* > 0; faster commands are limited to it */
    double acceleration;        /* > 0; ramp rate when speeding up */
    double deceleration;        /* > 0; ramp rate when slowing down or stopping */
    double followingErrorLimit; /* >= 0; 0 never faults */
    double softLimitLow;        /* < softLimitHigh */
    double softLimitHigh;
    double servoLagMs;   /* >= 0; time constant of the actual position behind the command */
    double settleWindow; /* >= 0; |following error| at or below it counts as settled */
} KtxAxisParameters;

/* Nonzero when every parameter is finite and in the range stated above. */
int32_t KetrixValidAxisParameters(const KtxAxisParameters* parameters);

/* The parameters as the library's files name them: parameter `index` (0 to
 * KTX_AXIS_PARAMETER_COUNT - 1) has a name and a field; NULL for any other index. */
enum { KTX_AXIS_PARAMETER_COUNT = 8 };
const char* KetrixAxisParameterName(int index);
double* KetrixAxisParameterField(KtxAxisParameters* parameters, int index);

/* Fills `parameters` with the axis's parameters; 0 or an error code. */
int16_t KetrixGetAxisParameters(int16_t handle, int16_t axis, KtxAxisParameters* parameters);

/* Replaces the axis's parameters when every one is in range; otherwise returns
 * KTX_ERR_BAD_PARAMETERS and changes nothing. A moving axis keeps moving under the new limits.
 * Failures are remembered and notified like those of the KtxApi operations. */
int16_t KetrixSetAxisParameters(int16_t handle, int16_t axis, const KtxAxisParameters* parameters);

/* The controller number behind an open handle, or KTX_ERR_BAD_HANDLE. */
int16_t KetrixControllerNumber(int16_t handle);

enum { KTX_MODEL_NAME_SIZE = 64 };

typedef struct KtxControllerInfo {
    int16_t number;
    int16_t axisCount;
    int16_t openError; /* 0, or the code with which KtxOpen refuses it */
    uint32_t readDelayMs;
    char model[KTX_MODEL_NAME_SIZE]; /* terminated */
} KtxControllerInfo;

/* Number of installed controllers; `index` 0 to count - 1 lists them by rising number. */
int16_t KetrixControllerCount(void);
int16_t KetrixControllerAt(int16_t index, KtxControllerInfo* info);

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
