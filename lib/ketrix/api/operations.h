/* The library's operations by number and by name, for notifications, recordings, traces and
 * scripts. */
#ifndef KETRIX_OPERATIONS_H
#define KETRIX_OPERATIONS_H

#include "lib/ketrix/api/ketrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One per operation of the table (KTX_OP_OPEN, KTX_OP_GET_POSITION, ...), in its order. */
typedef enum KtxOperation {
#define KTX_OPERATION(Name, ENUM, ordinal, result, parameters, arguments) KTX_OP_##ENUM,
#include "lib/ketrix/api/ketrix_operations.def"
    KTX_OP_COUNT
} KtxOperation;

/* The operation's name as notifications and scripts give it ("KtxGo"); NULL for an unknown one. */
const char* KetrixOperationName(KtxOperation operation);

#ifdef __cplusplus
}
#endif

#endif
