/* The motion library's C interface: one table of entry points, bound at start.
 *
 * Every implementation (the embedded simulator, the recording fake, a hardware driver) hands
 * out a KtxApi table. Handles are 16-bit and greater than 0 when open; axis numbers are 16-bit,
 * 1 for the first axis (0 means every axis where an operation allows it); error codes are
 * negative 16-bit values. The operations, their ordinals and signatures are listed once, in
 * lib/ketrix/api/ketrix_operations.def. */
#ifndef KETRIX_KETRIX_H
#define KETRIX_KETRIX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    KTX_MODE_POINT = 2,
    KTX_MODE_JOG = 4,
    KTX_DIR_FORWARD = 1,
    KTX_DIR_REVERSE = 2,
    KTX_COND_ENABLED = 1,
    KTX_COND_AT_TARGET = 3,
    KTX_COND_ALERT = 7,
    KTX_CONFIG_RECORD_SIZE = 44,
    KTX_CONFIG_AXIS_COUNT_OFFSET = 4,
    KTX_ERROR_TEXT_SIZE = 128
};

/* KtxDecodeStatus answers 1 when the condition holds in the status word and 0 when it does not;
 * a call that fails (a handle not open, an unknown condition, a controller not answering) answers
 * its negative error code, like every other operation. Callers count only an answer above 0 as
 * "holds": an error never reads as "enabled" or "at target".
 *
 * Further status conditions, beside ENABLED, AT_TARGET and ALERT. */
enum {
    KTX_COND_MOVING = 2,     /* a jog, point move or stop is under way */
    KTX_COND_FAULT = 4,      /* following-error fault latched; the axis was switched off */
    KTX_COND_LOW_LIMIT = 5,  /* standing at or beyond the low soft limit */
    KTX_COND_HIGH_LIMIT = 6, /* standing at or beyond the high soft limit */
    KTX_COND_JOG_MODE = 8,
    KTX_COND_POINT_MODE = 9
};

/* Fixed arguments: the open value of KtxOpen, the learn value of KtxLearnPoint and the values of
 * KtxErrorNotify (post to the window, or stop notifying). */
enum { KTX_OPEN_DEFAULT = 2, KTX_LEARN_CURRENT = 1, KTX_NOTIFY_POST = -2, KTX_NOTIFY_NONE = 0 };

/* Sizes of a controller: the most axes one can have, and its point memory (indices 0 to 999). */
enum { KTX_MAX_AXES = 8, KTX_POINT_MEMORY_SIZE = 1000 };

/* The library's error codes. Every failing operation returns one (operations with another result
 * type return 0 instead) and remembers it for KtxCheckError. KtxErrorText describes each. */
enum {
    KTX_OK = 0,
    KTX_ERR_BAD_HANDLE = -1,       /* the handle is not open */
    KTX_ERR_NO_CONTROLLER = -2,    /* no controller is installed under that number */
    KTX_ERR_IN_USE = -3,           /* the controller is already open */
    KTX_ERR_BAD_AXIS = -4,         /* no such axis on this controller (or 0 where one is needed) */
    KTX_ERR_WRONG_MODE = -5,       /* a jog command in point mode, or a point move in jog mode */
    KTX_ERR_BAD_POINT_INDEX = -6,  /* point index beyond the point memory */
    KTX_ERR_POINT_NOT_TAUGHT = -7, /* the point was never taught for this axis */
    KTX_ERR_BAD_VALUE = -8, /* a velocity or position that is negative, NaN, infinite or too big */
    KTX_ERR_BAD_ARGUMENT = -9, /* a direction, mode, condition or other argument out of range */
    KTX_ERR_NO_RESPONSE = -10, /* the controller does not answer (connection lost) */
    KTX_ERR_DRIVER_NOT_LOADED = -11, /* the interface driver could not be loaded */
    KTX_ERR_BAD_PARAMETERS = -12,    /* axis parameters out of range */
    KTX_ERR_NO_HANDLE = -13,         /* every handle is in use */
    KTX_ERR_MACHINE = -14 /* a real machine stopped or refused a command (e-stop, a fault, another
                             client took control); KtxErrorText gives the machine's own message */
};

/* The largest magnitude a position, soft limit or other axis quantity may have, in controller
 * units: below 2^53, so whole counts stay exact and a step's arithmetic stays finite. A position
 * beyond it is refused with KTX_ERR_BAD_VALUE, parameters beyond it with KTX_ERR_BAD_PARAMETERS. */
#define KTX_POSITION_LIMIT 1e15

/* The window message of the error notification: wParam the error code (sign-extended), lParam
 * the address of the failed operation's name, valid while the message is handled. */
enum { KTX_ERROR_MESSAGE = 0x8000 + 0x4B };

/* One axis's controller parameters, in controller units (counts): velocities, here and in every
 * operation, in counts per minute, as many controllers take them; accelerations in counts per
 * second squared; times in milliseconds. */
typedef struct KtxAxisParameters {
    double maxVelocity;         /* > 0, counts per minute; faster commands are limited to it */
    double acceleration;        /* > 0, counts/s^2; ramp rate when speeding up */
    double deceleration;        /* > 0; ramp rate when slowing down or stopping */
    double followingErrorLimit; /* >= 0; 0 never faults */
    double softLimitLow;        /* < softLimitHigh */
    double softLimitHigh;
    double servoLagMs;   /* >= 0; time constant of the actual position behind the command */
    double settleWindow; /* >= 0; |following error| at or below it counts as settled */
} KtxAxisParameters;

enum { KTX_MODEL_NAME_SIZE = 64 };

/* One installed controller, as the controller list gives it. */
typedef struct KtxControllerInfo {
    int16_t number;
    int16_t axisCount;
    int16_t openError; /* 0, or the code with which KtxOpen refuses it */
    uint32_t readDelayMs;
    char model[KTX_MODEL_NAME_SIZE]; /* terminated */
} KtxControllerInfo;

/* The table of entry points, one per operation of lib/ketrix/api/ketrix_operations.def, in its
 * order.
 *
 * Beside the program's operations the table carries what the dialog library needs:
 * - ControllerCount: the number of installed controllers (0 to 32767);
 * - ControllerAt(index, info): controller `index` (0 to count - 1) by rising number; 0 or
 *   KTX_ERR_BAD_ARGUMENT;
 * - ControllerNumber(handle): the controller number behind an open handle, or KTX_ERR_BAD_HANDLE;
 * - GetAxisParameters / SetAxisParameters: read or replace one axis's parameters. A set that is
 *   not in range is refused whole with KTX_ERR_BAD_PARAMETERS; a moving axis keeps moving under
 *   the new limits. Failures are remembered and notified like those of every operation;
 * - ConfigurationProblems(buffer, size): what the library found wrong in its configuration when
 *   it started, one problem a line ("path:line: what"), copied terminated and cut to size - 1;
 *   answers the whole text's length (at most 32767), 0 when nothing was wrong. A controller a
 *   problem concerns is not installed. */
typedef struct KtxApi {
#define KTX_OPERATION(Name, ENUM, ordinal, result, parameters, arguments) result(*Name) parameters;
#include "lib/ketrix/api/ketrix_operations.def"
} KtxApi;

/* What a library needs from its host: the one clock, a way to post the error notification to a
 * window, and a way to wait (a driven clock just moves on). */
typedef struct KtxHost {
    void* context;
    uint32_t (*milliseconds)(void* context);
    void (*post)(void* context, void* window, uint32_t message, uint32_t wParam, intptr_t lParam);
    void (*delay)(void* context, uint32_t milliseconds);
} KtxHost;

#ifdef __cplusplus
}
#endif

#endif
