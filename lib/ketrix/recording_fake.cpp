/*
 * Stands in for the motion library. kTable is the library's function table, and each entry logs
 * its call (the name and the arguments as doubles) on the single KtxRecordingFake instance, then
 * answers from values a test has scripted through the setters. Most entries return ResultOf, which
 * gives a per-operation result set by SetResult and otherwise the fallback the entry passes.
 * Readings, status bits, decode answers and error texts are looked up by key with fixed defaults,
 * while CheckError results are queued. Reset clears the script and the log and turns recording on.
 */
#include "lib/ketrix/recording_fake.h"

#include <cstdio>
#include <cstring>

namespace {

// The three readings a test can script for each axis; together with the axis number they key
// readings_.
enum Reading { kPosition, kVelocity, kFollowingError };

KtxRecordingFake& Fake() {
    return KtxRecordingFake::Instance();
}

// The returned handle defaults to controller + 1 (controller 0 opens as 1), but a SetResult for
// KtxOpen overrides the result for every controller.
std::int16_t Open(std::int16_t controller, std::int16_t mode, const char*) {
    Fake().Record("KtxOpen", {double(controller), double(mode)});
    return Fake().ResultOf("KtxOpen", Fake().OpenResult(controller));
}
std::int16_t Close(std::int16_t h) {
    Fake().Record("KtxClose", {double(h)});
    return Fake().ResultOf("KtxClose", 0);
}
// The whole record is zeroed first, so only the axis count is set; it is copied byte by byte, so
// the offset need not be aligned for a 16-bit store.
std::int16_t GetConfiguration(std::int16_t h, void* record) {
    Fake().Record("KtxGetConfiguration", {double(h)});
    const std::int16_t count = Fake().AxisCountValue();
    std::memset(record, 0, KTX_CONFIG_RECORD_SIZE);
    std::memcpy(static_cast<unsigned char*>(record) + KTX_CONFIG_AXIS_COUNT_OFFSET, &count,
                sizeof count);
    return Fake().ResultOf("KtxGetConfiguration", 0);
}
// Shared by the three getters: the scripted reading, or 0.0 if none, is written to out even when a
// scripted result reports failure.
std::int16_t Read(const char* op, int kind, std::int16_t h, std::int16_t axis, double* out) {
    Fake().Record(op, {double(h), double(axis)});
    *out = Fake().Reading(kind, axis);
    return Fake().ResultOf(op, 0);
}
std::int16_t GetPosition(std::int16_t h, std::int16_t axis, double* out) {
    return Read("KtxGetPosition", kPosition, h, axis, out);
}
std::int16_t GetVelocity(std::int16_t h, std::int16_t axis, double* out) {
    return Read("KtxGetVelocity", kVelocity, h, axis, out);
}
std::int16_t GetFollowingError(std::int16_t h, std::int16_t axis, double* out) {
    return Read("KtxGetFollowingError", kFollowingError, h, axis, out);
}
std::int16_t SetVelocity(std::int16_t h, std::int16_t axis, double v) {
    Fake().Record("KtxSetVelocity", {double(h), double(axis), v});
    return Fake().ResultOf("KtxSetVelocity", 0);
}
std::int16_t SetOperatingMode(std::int16_t h, std::int16_t axis, std::int16_t reserved,
                              std::int16_t mode) {
    Fake().Record("KtxSetOperatingMode", {double(h), double(axis), double(reserved), double(mode)});
    return Fake().ResultOf("KtxSetOperatingMode", 0);
}
std::int16_t SetDirection(std::int16_t h, std::int16_t axis, std::int16_t direction) {
    Fake().Record("KtxSetDirection", {double(h), double(axis), double(direction)});
    return Fake().ResultOf("KtxSetDirection", 0);
}
std::int16_t Go(std::int16_t h, std::int16_t axis) {
    Fake().Record("KtxGo", {double(h), double(axis)});
    return Fake().ResultOf("KtxGo", 0);
}
// Returns the axis's status bits directly; SetResult has no effect on this entry, nor on
// DecodeStatus or CheckError.
std::uint32_t GetStatus(std::int16_t h, std::int16_t axis) {
    Fake().Record("KtxGetStatus", {double(h), double(axis)});
    return Fake().StatusWord(axis);
}
std::int16_t DecodeStatus(std::int16_t h, std::uint32_t status, std::int16_t condition) {
    Fake().Record("KtxDecodeStatus", {double(h), double(status), double(condition)});
    return Fake().DecodeAnswer(status, condition);
}
std::int16_t CheckError(std::int16_t h) {
    Fake().Record("KtxCheckError", {double(h)});
    return Fake().NextCheckError();
}
std::int16_t EnableAxis(std::int16_t h, std::int16_t axis, std::int16_t enable) {
    Fake().Record("KtxEnableAxis", {double(h), double(axis), double(enable)});
    return Fake().ResultOf("KtxEnableAxis", 0);
}
std::int16_t HaltAxis(std::int16_t h, std::int16_t axis) {
    Fake().Record("KtxHaltAxis", {double(h), double(axis)});
    return Fake().ResultOf("KtxHaltAxis", 0);
}
std::int16_t Stop(std::int16_t h, std::int16_t axis) {
    Fake().Record("KtxStop", {double(h), double(axis)});
    return Fake().ResultOf("KtxStop", 0);
}
std::int16_t SetPosition(std::int16_t h, std::int16_t axis, double position) {
    Fake().Record("KtxSetPosition", {double(h), double(axis), position});
    return Fake().ResultOf("KtxSetPosition", 0);
}
std::int16_t LearnPoint(std::int16_t h, std::int16_t axis, std::uint32_t index,
                        std::int16_t value) {
    Fake().Record("KtxLearnPoint", {double(h), double(axis), double(index), double(value)});
    return Fake().ResultOf("KtxLearnPoint", 0);
}
std::int16_t MoveToPoint(std::int16_t h, std::int16_t axis, std::uint32_t index) {
    Fake().Record("KtxMoveToPoint", {double(h), double(axis), double(index)});
    return Fake().ResultOf("KtxMoveToPoint", 0);
}
std::int16_t Reset(std::int16_t h, std::int16_t reserved) {
    Fake().Record("KtxReset", {double(h), double(reserved)});
    return Fake().ResultOf("KtxReset", 0);
}
// The callback pointer is neither recorded nor called.
std::int16_t ErrorNotify(void*, std::int16_t h, std::int16_t value) {
    Fake().Record("KtxErrorNotify", {double(h), double(value)});
    return Fake().ResultOf("KtxErrorNotify", 0);
}
// snprintf cuts the text to size - 1 characters and terminates it; a null buffer or a non-positive
// size still logs the call and returns the result.
std::int16_t ErrorText(std::int16_t code, char* buffer, std::int16_t size) {
    Fake().Record("KtxErrorText", {double(code), double(size)});
    if (buffer != nullptr && size > 0) {
        std::snprintf(buffer, static_cast<std::size_t>(size), "%s",
                      Fake().ErrorTextOf(code).c_str());
    }
    return Fake().ResultOf("KtxErrorText", 0);
}

// Aggregate initialisation fills KtxApi's fields in declaration order, so these entries must stay
// in that order.
constexpr KtxApi kTable{Open,
                        Close,
                        GetConfiguration,
                        GetPosition,
                        GetVelocity,
                        GetFollowingError,
                        SetVelocity,
                        SetOperatingMode,
                        SetDirection,
                        Go,
                        GetStatus,
                        DecodeStatus,
                        CheckError,
                        EnableAxis,
                        HaltAxis,
                        Stop,
                        SetPosition,
                        LearnPoint,
                        MoveToPoint,
                        Reset,
                        ErrorNotify,
                        ErrorText};

}  // namespace

// One instance serves the whole process and every user of the table, so scripted values and the
// call log persist between users until Reset.
KtxRecordingFake& KtxRecordingFake::Instance() {
    static KtxRecordingFake fake;
    return fake;
}

const KtxApi* KtxRecordingFake::Table() const {
    return &kTable;
}

// Four axes is the count reported when no test sets one.
void KtxRecordingFake::Reset() {
    openResults_.clear();
    axisCount_ = 4;
    status_.clear();
    decodeAnswers_.clear();
    readings_.clear();
    checkErrors_.clear();
    errorTexts_.clear();
    results_.clear();
    calls_.clear();
    recording_ = true;
}

void KtxRecordingFake::SetOpenResult(std::int16_t controller, std::int16_t result) {
    openResults_[controller] = result;
}
void KtxRecordingFake::SetAxisCount(std::int16_t count) {
    axisCount_ = count;
}
// Condition n is bit n & 31 of the axis's status word, so condition 3 holding sets bit value 8; an
// axis seen for the first time starts from 0.
void KtxRecordingFake::SetCondition(std::int16_t axis, std::int16_t condition, bool holds) {
    const std::uint32_t bit = 1u << (condition & 31);
    status_[axis] = holds ? (status_[axis] | bit) : (status_[axis] & ~bit);
}
void KtxRecordingFake::SetDecodeAnswer(std::uint32_t status, std::int16_t condition,
                                       std::int16_t answer) {
    decodeAnswers_[{status, condition}] = answer;
}
void KtxRecordingFake::SetPosition(std::int16_t axis, double v) {
    readings_[{kPosition, axis}] = v;
}
void KtxRecordingFake::SetVelocity(std::int16_t axis, double v) {
    readings_[{kVelocity, axis}] = v;
}
void KtxRecordingFake::SetFollowingError(std::int16_t axis, double v) {
    readings_[{kFollowingError, axis}] = v;
}
void KtxRecordingFake::QueueCheckError(std::int16_t result) {
    checkErrors_.push_back(result);
}
void KtxRecordingFake::SetErrorText(std::int16_t code, std::string text) {
    errorTexts_[code] = std::move(text);
}
void KtxRecordingFake::SetResult(const std::string& operation, std::int16_t result) {
    results_[operation] = result;
}

// An axis never given a condition reports an empty status word.
std::uint32_t KtxRecordingFake::StatusWord(std::int16_t axis) const {
    auto it = status_.find(axis);
    return it == status_.end() ? 0u : it->second;
}

// Calls are logged, in order, only while recording_ is set.
void KtxRecordingFake::Record(const char* operation, std::vector<double> args) {
    if (recording_) calls_.push_back({operation, std::move(args)});
}
// The override is keyed by operation name and replaces the fallback on every call of that
// operation until Reset.
std::int16_t KtxRecordingFake::ResultOf(const char* operation, std::int16_t fallback) const {
    auto it = results_.find(operation);
    return it == results_.end() ? fallback : it->second;
}
std::int16_t KtxRecordingFake::OpenResult(std::int16_t controller) const {
    auto it = openResults_.find(controller);
    return it == openResults_.end() ? static_cast<std::int16_t>(controller + 1) : it->second;
}
double KtxRecordingFake::Reading(int kind, std::int16_t axis) const {
    auto it = readings_.find({kind, axis});
    return it == readings_.end() ? 0.0 : it->second;
}
// Queued results come out first in, first out; once the queue is empty, every call gives 0.
std::int16_t KtxRecordingFake::NextCheckError() {
    if (checkErrors_.empty()) return 0;
    const std::int16_t result = checkErrors_.front();
    checkErrors_.erase(checkErrors_.begin());
    return result;
}
std::int16_t KtxRecordingFake::DecodeAnswer(std::uint32_t status, std::int16_t condition) const {
    if (auto it = decodeAnswers_.find({status, condition}); it != decodeAnswers_.end())
        return it->second;
    if (condition < 0 || condition > 31) return 0;
    return static_cast<std::int16_t>((status >> condition) & 1u);
}
// Unscripted codes read as "Error " followed by the code, e.g. "Error -5".
std::string KtxRecordingFake::ErrorTextOf(std::int16_t code) const {
    auto it = errorTexts_.find(code);
    return it == errorTexts_.end() ? "Error " + std::to_string(code) : it->second;
}
