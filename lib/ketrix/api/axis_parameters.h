/* Axis parameters as plain data: their check, names, fields and ranges, shared by every
 * implementation of the library, the controllers file and the dialog library's axis store.
 * Reading and setting an axis's parameters and listing the controllers go through the KtxApi
 * table. */
#ifndef KETRIX_AXIS_PARAMETERS_H
#define KETRIX_AXIS_PARAMETERS_H

#include <stdint.h>

#include "lib/ketrix/api/ketrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Nonzero when every parameter is finite and in the range KtxAxisParameters states, with a servo
 * lag of at most 1000 ms. */
int32_t KetrixValidAxisParameters(const KtxAxisParameters* parameters);

/* The parameters as the library's files name them: parameter `index` (0 to
 * KTX_AXIS_PARAMETER_COUNT - 1) has a name and a field; NULL for any other index. */
enum { KTX_AXIS_PARAMETER_COUNT = 8 };
const char* KetrixAxisParameterName(int index);
double* KetrixAxisParameterField(KtxAxisParameters* parameters, int index);

/* The range of parameter `index`: a value v lies in it when low < v (low <= v when lowIncluded
 * is nonzero) and v <= high; NaN never does. Every range lies within +-KTX_POSITION_LIMIT. Each
 * parameter in its range, and softLimitLow below softLimitHigh, is the whole check of
 * KetrixValidAxisParameters. The Range call gives 0 for an unknown index or a NULL range. */
typedef struct KtxParameterRange {
    double low;
    int32_t lowIncluded;
    double high;
} KtxParameterRange;
int32_t KetrixAxisParameterRange(int index, KtxParameterRange* range);
int32_t KetrixAxisParameterInRange(int index, double value);

#ifdef __cplusplus
}
#endif

#endif
