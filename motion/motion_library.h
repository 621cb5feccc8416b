// The motion library as the program sees it: the operations by name, bound through one table.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>

#include "lib/ketrix/api/ketrix.h"

inline constexpr std::int16_t MODE_POINT = KTX_MODE_POINT;
inline constexpr std::int16_t MODE_JOG = KTX_MODE_JOG;
inline constexpr std::int16_t DIR_FORWARD = KTX_DIR_FORWARD;
inline constexpr std::int16_t DIR_REVERSE = KTX_DIR_REVERSE;
inline constexpr std::int16_t COND_ENABLED = KTX_COND_ENABLED;
inline constexpr std::int16_t COND_AT_TARGET = KTX_COND_AT_TARGET;
inline constexpr std::int16_t COND_ALERT = KTX_COND_ALERT;

// 44 bytes supplied by the caller; the axis count is the only field the program reads.
struct CONFIG_RECORD {
    unsigned char bytes[KTX_CONFIG_RECORD_SIZE];
};

inline std::int16_t AxisCount(const CONFIG_RECORD& record) {
    std::int16_t count;
    std::memcpy(&count, record.bytes + KTX_CONFIG_AXIS_COUNT_OFFSET, sizeof count);
    return count;
}

// Binds the table every operation below goes through, and the dialog library's motion library
// with it. The table must outlive the binding.
void BindMotionLibrary(const KtxApi* api);
// The bound table, or nullptr before the first binding.
const KtxApi* BoundMotionLibrary();

// What a motion library gets from the platform: its clock, posts and waits.
const KtxHost* PlatformMotionHost();

namespace motion_detail {
extern const KtxApi* gKtx;
}

// KtxOpen, KtxGetPosition, ...: each of the program's operations forwards to the bound table.
// (The operations the dialog library uses beyond them are not the program's.) Calling one before
// a table is bound is a fault of the program's start-up, so it stops there in a debug build.
#define KTX_OPERATION(Name, ENUM, ordinal, result, parameters, arguments)                     \
    inline result Ktx##Name parameters {                                                      \
        assert(motion_detail::gKtx != nullptr && "Ktx" #Name ": no motion library is bound"); \
        return motion_detail::gKtx->Name arguments;                                           \
    }
#define KTX_LIBRARY_OPERATION(Name, ENUM, ordinal, result, parameters, arguments)
#include "lib/ketrix/api/ketrix_operations.def"
