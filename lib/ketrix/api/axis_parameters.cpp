// Axis parameters as plain data: names, fields, ranges and the whole check.
#include "lib/ketrix/api/axis_parameters.h"

namespace {

// One table row: the parameter's name as the files spell it, its member in KtxAxisParameters, and
// the range its value must lie in.
struct ParameterKey {
    const char* name;
    double KtxAxisParameters::*field;
    KtxParameterRange range;
};
constexpr double kLimit = KTX_POSITION_LIMIT;
// kAbove0 excludes its low bound, so 0 fails, while kFrom0 and kAny include it. Every high bound
// is at most kLimit, so infinities fail too.
constexpr KtxParameterRange kAbove0{0.0, 0, kLimit};
constexpr KtxParameterRange kFrom0{0.0, 1, kLimit};
constexpr KtxParameterRange kAny{-kLimit, 1, kLimit};
// A lag beyond a second would make an axis that never settles on screen.
constexpr KtxParameterRange kLag{0.0, 1, 1000.0};
// Row i is parameter index i in every call below, so reordering rows renumbers the parameters for
// all callers.
constexpr ParameterKey kParameterKeys[KTX_AXIS_PARAMETER_COUNT] = {
    {"max_velocity", &KtxAxisParameters::maxVelocity, kAbove0},
    {"acceleration", &KtxAxisParameters::acceleration, kAbove0},
    {"deceleration", &KtxAxisParameters::deceleration, kAbove0},
    {"following_error_limit", &KtxAxisParameters::followingErrorLimit, kFrom0},
    {"soft_limit_low", &KtxAxisParameters::softLimitLow, kAny},
    {"soft_limit_high", &KtxAxisParameters::softLimitHigh, kAny},
    {"servo_lag_ms", &KtxAxisParameters::servoLagMs, kLag},
    {"settle_window", &KtxAxisParameters::settleWindow, kFrom0},
};

}  // namespace

const char* KetrixAxisParameterName(int index) {
    return index >= 0 && index < KTX_AXIS_PARAMETER_COUNT ? kParameterKeys[index].name : nullptr;
}

double* KetrixAxisParameterField(KtxAxisParameters* parameters, int index) {
    if (parameters == nullptr || index < 0 || index >= KTX_AXIS_PARAMETER_COUNT) return nullptr;
    return &(parameters->*kParameterKeys[index].field);
}

int32_t KetrixAxisParameterRange(int index, KtxParameterRange* range) {
    if (range == nullptr || index < 0 || index >= KTX_AXIS_PARAMETER_COUNT) return 0;
    *range = kParameterKeys[index].range;
    return 1;
}

int32_t KetrixAxisParameterInRange(int index, double value) {
    KtxParameterRange r{};
    // An unknown index answers 0, so it is never in range.
    if (!KetrixAxisParameterRange(index, &r)) return 0;
    // NaN fails every comparison, so it is never in range.
    return (r.lowIncluded ? value >= r.low : value > r.low) && value <= r.high ? 1 : 0;
}

int32_t KetrixValidAxisParameters(const KtxAxisParameters* parameters) {
    if (parameters == nullptr) return 0;
    // Field takes a non-const pointer, so the check reads through a local copy.
    KtxAxisParameters copy = *parameters;
    for (int i = 0; i < KTX_AXIS_PARAMETER_COUNT; ++i) {
        if (!KetrixAxisParameterInRange(i, *KetrixAxisParameterField(&copy, i))) return 0;
    }
    // The order of the two soft limits is the one check across fields: low -10000 with high 10000
    // passes, and equal limits fail.
    return parameters->softLimitLow < parameters->softLimitHigh ? 1 : 0;
}
