// The motion library as the program sees it: the operations by name, bound through one table.
#pragma once

#include <cstdint>
#include <cstring>

#include "lib/ketrix/ketrix.h"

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

// Binds the table every operation below goes through. The table must outlive the binding.
void BindMotionLibrary(const KtxApi* api);
const KtxApi* BoundMotionLibrary();

namespace motion_detail {
extern const KtxApi* gKtx;
}

inline std::int16_t KtxOpen(std::int16_t controller, std::int16_t openMode, const char* name) {
    return motion_detail::gKtx->Open(controller, openMode, name);
}
inline std::int16_t KtxClose(std::int16_t h) {
    return motion_detail::gKtx->Close(h);
}
inline std::int16_t KtxGetConfiguration(std::int16_t h, CONFIG_RECORD* record) {
    return motion_detail::gKtx->GetConfiguration(h, record->bytes);
}
inline std::int16_t KtxGetPosition(std::int16_t h, std::int16_t axis, double* value) {
    return motion_detail::gKtx->GetPosition(h, axis, value);
}
inline std::int16_t KtxGetVelocity(std::int16_t h, std::int16_t axis, double* value) {
    return motion_detail::gKtx->GetVelocity(h, axis, value);
}
inline std::int16_t KtxGetFollowingError(std::int16_t h, std::int16_t axis, double* value) {
    return motion_detail::gKtx->GetFollowingError(h, axis, value);
}
inline std::int16_t KtxSetVelocity(std::int16_t h, std::int16_t axis, double velocity) {
    return motion_detail::gKtx->SetVelocity(h, axis, velocity);
}
inline std::int16_t KtxSetOperatingMode(std::int16_t h, std::int16_t axis, std::int16_t reserved,
                                        std::int16_t mode) {
    return motion_detail::gKtx->SetOperatingMode(h, axis, reserved, mode);
}
inline std::int16_t KtxSetDirection(std::int16_t h, std::int16_t axis, std::int16_t direction) {
    return motion_detail::gKtx->SetDirection(h, axis, direction);
}
inline std::int16_t KtxGo(std::int16_t h, std::int16_t axis) {
    return motion_detail::gKtx->Go(h, axis);
}
inline std::uint32_t KtxGetStatus(std::int16_t h, std::int16_t axis) {
    return motion_detail::gKtx->GetStatus(h, axis);
}
inline std::int16_t KtxDecodeStatus(std::int16_t h, std::uint32_t status, std::int16_t condition) {
    return motion_detail::gKtx->DecodeStatus(h, status, condition);
}
inline std::int16_t KtxCheckError(std::int16_t h) {
    return motion_detail::gKtx->CheckError(h);
}
inline std::int16_t KtxEnableAxis(std::int16_t h, std::int16_t axis, std::int16_t enable) {
    return motion_detail::gKtx->EnableAxis(h, axis, enable);
}
inline std::int16_t KtxHaltAxis(std::int16_t h, std::int16_t axis) {
    return motion_detail::gKtx->HaltAxis(h, axis);
}
inline std::int16_t KtxStop(std::int16_t h, std::int16_t axis) {
    return motion_detail::gKtx->Stop(h, axis);
}
inline std::int16_t KtxSetPosition(std::int16_t h, std::int16_t axis, double position) {
    return motion_detail::gKtx->SetPosition(h, axis, position);
}
inline std::int16_t KtxLearnPoint(std::int16_t h, std::int16_t axis, std::uint32_t index,
                                  std::int16_t value) {
    return motion_detail::gKtx->LearnPoint(h, axis, index, value);
}
inline std::int16_t KtxMoveToPoint(std::int16_t h, std::int16_t axis, std::uint32_t index) {
    return motion_detail::gKtx->MoveToPoint(h, axis, index);
}
inline std::int16_t KtxReset(std::int16_t h, std::int16_t reserved) {
    return motion_detail::gKtx->Reset(h, reserved);
}
inline std::int16_t KtxErrorNotify(void* window, std::int16_t h, std::int16_t value) {
    return motion_detail::gKtx->ErrorNotify(window, h, value);
}
inline std::int16_t KtxErrorText(std::int16_t code, char* buffer, std::int16_t size) {
    return motion_detail::gKtx->ErrorText(code, buffer, size);
}
