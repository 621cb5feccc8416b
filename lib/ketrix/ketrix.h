/* The motion library's C interface: one table of entry points, bound at start.
 *
 * Every implementation (the embedded simulator, the recording fake, a hardware driver) hands
 * out a KtxApi table. Handles are 16-bit and greater than 0 when open; axis numbers are 16-bit,
 * 1 for the first axis (0 means every axis where an operation allows it); error codes are
 * negative 16-bit values. The comment beside each entry gives its ordinal. */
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

/* Further status conditions for KtxDecodeStatus, beside ENABLED, AT_TARGET and ALERT. */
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
    KTX_ERR_BAD_VALUE = -8,        /* a velocity or position that is negative, NaN or infinite */
    KTX_ERR_BAD_ARGUMENT = -9,     /* a direction, mode, condition or other argument out of range */
    KTX_ERR_NO_RESPONSE = -10,     /* the controller does not answer (connection lost) */
    KTX_ERR_DRIVER_NOT_LOADED = -11, /* the interface driver could not be loaded */
    KTX_ERR_BAD_PARAMETERS = -12     /* axis parameters out of range */
};

/* The window message of the error notification: wParam the error code (sign-extended), lParam
 * the address of the failed operation's name, valid while the message is handled. */
enum { KTX_ERROR_MESSAGE = 0x8000 + 0x4B };

typedef struct KtxApi {
    int16_t (*Open)(int16_t controller, int16_t openMode, const char* name);   /* 64 */
    int16_t (*Close)(int16_t handle);                                          /* 7 */
    int16_t (*GetConfiguration)(int16_t handle, void* record);                 /* 28, 44 bytes */
    int16_t (*GetPosition)(int16_t handle, int16_t axis, double* position);    /* 46 */
    int16_t (*GetVelocity)(int16_t handle, int16_t axis, double* velocity);    /* 55 */
    int16_t (*GetFollowingError)(int16_t handle, int16_t axis, double* error); /* 36 */
    int16_t (*SetVelocity)(int16_t handle, int16_t axis, double velocity);     /* 87 */
    int16_t (*SetOperatingMode)(int16_t handle, int16_t axis, int16_t reserved,
                                int16_t mode);                                          /* 79 */
    int16_t (*SetDirection)(int16_t handle, int16_t axis, int16_t direction);           /* 11 */
    int16_t (*Go)(int16_t handle, int16_t axis);                                        /* 57 */
    uint32_t (*GetStatus)(int16_t handle, int16_t axis);                                /* 50 */
    int16_t (*DecodeStatus)(int16_t handle, uint32_t status, int16_t condition);        /* 10 */
    int16_t (*CheckError)(int16_t handle);                                              /* 34 */
    int16_t (*EnableAxis)(int16_t handle, int16_t axis, int16_t enable);                /* 12 */
    int16_t (*HaltAxis)(int16_t handle, int16_t axis);                                  /* 2 */
    int16_t (*Stop)(int16_t handle, int16_t axis);                                      /* 88 */
    int16_t (*SetPosition)(int16_t handle, int16_t axis, double position);              /* 80 */
    int16_t (*LearnPoint)(int16_t handle, int16_t axis, uint32_t index, int16_t value); /* 59 */
    int16_t (*MoveToPoint)(int16_t handle, int16_t axis, uint32_t index);               /* 63 */
    int16_t (*Reset)(int16_t handle, int16_t reserved);                                 /* 67 */
    int16_t (*ErrorNotify)(void* window, int16_t handle, int16_t value);                /* 17 */
    int16_t (*ErrorText)(int16_t code, char* buffer, int16_t size);                     /* 114 */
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
