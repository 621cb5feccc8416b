/*
 * A recording fake of the KtxApi table that tests swap in for a real controller library. Each
 * operation in the operations list becomes a function that logs its name and numeric arguments,
 * then answers from state scripted into the singleton returned by Instance. Answers are picked at
 * compile time: an operation with a hand-written Answer overload gets it, and every other
 * operation falls to the generic one. A result scripted by operation name with SetResult usually
 * overrides the built-in answer. Reset restores the defaults: two controllers, four axes, nothing
 * scripted and recording on.
 */
#include "lib/ketrix/testing/recording_fake.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "lib/ketrix/api/operations.h"

namespace {

// The kinds of reading, paired with an axis to key readings_; SetPosition, SetVelocity and
// SetFollowingError write them, and Read reads them back.
enum Reading { kPosition, kVelocity, kFollowingError };

KtxRecordingFake& Fake() {
    return KtxRecordingFake::Instance();
}

// An empty type whose only job is to pick the Answer overload for one operation at compile time.
template <KtxOperation Op>
struct Tag {};
// Overload ranks: an answer written for one operation beats the generic one.
struct Generic {};
// Call passes Specific{}, so an overload taking Specific is an exact match and beats the generic
// template, which needs a derived-to-base conversion.
struct Specific : Generic {};

// The numeric arguments of a call, in order; windows, texts and buffers are left out.
template <typename T>
void AddNumber(std::vector<double>& numbers, T value) {
    // Only arithmetic arguments are logged, so pointers such as strings, buffers and
    // out-parameters leave no entry.
    if constexpr (std::is_arithmetic_v<T>) numbers.push_back(static_cast<double>(value));
}

// Every operation not answered below: its scripted result, else 0.
template <KtxOperation Op, typename... Args>
std::int16_t Answer(Generic, Tag<Op>, Args...) {
    return Fake().ResultOf(KetrixOperationName(Op), 0);
}

std::int16_t Answer(Specific, Tag<KTX_OP_OPEN>, std::int16_t controller, std::int16_t,
                    const char*) {
    // A result scripted by name beats the per-controller open result, which by default is the
    // controller number plus one.
    return Fake().ResultOf(KetrixOperationName(KTX_OP_OPEN), Fake().OpenResult(controller));
}
std::int16_t Answer(Specific, Tag<KTX_OP_GET_CONFIGURATION>, std::int16_t, void* record) {
    const std::int16_t count = Fake().AxisCountValue();
    // The whole record is zeroed, so the axis count is its only nonzero field; memcpy writes the
    // count at its byte offset without needing an aligned int16_t there.
    std::memset(record, 0, KTX_CONFIG_RECORD_SIZE);
    std::memcpy(static_cast<unsigned char*>(record) + KTX_CONFIG_AXIS_COUNT_OFFSET, &count,
                sizeof count);
    return Fake().ResultOf(KetrixOperationName(KTX_OP_GET_CONFIGURATION), 0);
}
// The reading is written even when a failing result is scripted for the operation.
std::int16_t Read(KtxOperation op, int kind, std::int16_t axis, double* out) {
    *out = Fake().Reading(kind, axis);
    return Fake().ResultOf(KetrixOperationName(op), 0);
}
std::int16_t Answer(Specific, Tag<KTX_OP_GET_POSITION>, std::int16_t, std::int16_t axis,
                    double* out) {
    return Read(KTX_OP_GET_POSITION, kPosition, axis, out);
}
std::int16_t Answer(Specific, Tag<KTX_OP_GET_VELOCITY>, std::int16_t, std::int16_t axis,
                    double* out) {
    return Read(KTX_OP_GET_VELOCITY, kVelocity, axis, out);
}
std::int16_t Answer(Specific, Tag<KTX_OP_GET_FOLLOWING_ERROR>, std::int16_t, std::int16_t axis,
                    double* out) {
    return Read(KTX_OP_GET_FOLLOWING_ERROR, kFollowingError, axis, out);
}
// This answer skips ResultOf, so SetResult cannot change the status word; it is the bits set with
// SetCondition, or 0.
std::uint32_t Answer(Specific, Tag<KTX_OP_GET_STATUS>, std::int16_t, std::int16_t axis) {
    return Fake().StatusWord(axis);
}
std::int16_t Answer(Specific, Tag<KTX_OP_DECODE_STATUS>, std::int16_t, std::uint32_t status,
                    std::int16_t condition) {
    return Fake().DecodeAnswer(status, condition);
}
std::int16_t Answer(Specific, Tag<KTX_OP_CHECK_ERROR>, std::int16_t) {
    // Also skips ResultOf; the queued codes come back in order, and 0 once the queue is empty.
    return Fake().NextCheckError();
}
std::int16_t Answer(Specific, Tag<KTX_OP_ERROR_TEXT>, std::int16_t code, char* buffer,
                    std::int16_t size) {
    // snprintf cuts the text to size - 1 characters and always terminates it.
    if (buffer != nullptr && size > 0) {
        std::snprintf(buffer, static_cast<std::size_t>(size), "%s",
                      Fake().ErrorTextOf(code).c_str());
    }
    return Fake().ResultOf(KetrixOperationName(KTX_OP_ERROR_TEXT), 0);
}
std::int16_t Answer(Specific, Tag<KTX_OP_CONTROLLER_COUNT>) {
    return Fake().ResultOf(KetrixOperationName(KTX_OP_CONTROLLER_COUNT),
                           static_cast<std::int16_t>(Fake().Controllers().size()));
}
std::int16_t Answer(Specific, Tag<KTX_OP_CONTROLLER_AT>, std::int16_t index,
                    KtxControllerInfo* info) {
    const auto& list = Fake().Controllers();
    // An index out of range answers KTX_ERR_BAD_ARGUMENT before ResultOf is asked, so a scripted
    // result does not hide it.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size() || info == nullptr)
        return KTX_ERR_BAD_ARGUMENT;
    *info = list[static_cast<std::size_t>(index)];
    return Fake().ResultOf(KetrixOperationName(KTX_OP_CONTROLLER_AT), 0);
}
std::int16_t Answer(Specific, Tag<KTX_OP_CONTROLLER_NUMBER>, std::int16_t handle) {
    // The inverse of the default open result.
    const std::int16_t number =
        handle > 0 ? static_cast<std::int16_t>(handle - 1) : std::int16_t{KTX_ERR_BAD_HANDLE};
    return Fake().ResultOf(KetrixOperationName(KTX_OP_CONTROLLER_NUMBER), number);
}
std::int16_t Answer(Specific, Tag<KTX_OP_GET_AXIS_PARAMETERS>, std::int16_t, std::int16_t axis,
                    KtxAxisParameters* parameters) {
    // Parameters are filled in even when a failing result is scripted.
    if (parameters != nullptr) *parameters = Fake().AxisParameters(axis);
    return Fake().ResultOf(KetrixOperationName(KTX_OP_GET_AXIS_PARAMETERS), 0);
}
std::int16_t Answer(Specific, Tag<KTX_OP_SET_AXIS_PARAMETERS>, std::int16_t, std::int16_t axis,
                    const KtxAxisParameters* parameters) {
    const std::int16_t result = Fake().ResultOf(KetrixOperationName(KTX_OP_SET_AXIS_PARAMETERS), 0);
    // New parameters are stored only when the result is 0, so a scripted failure leaves the
    // earlier ones in place.
    if (result == 0 && parameters != nullptr) Fake().SetAxisParameters(axis, *parameters);
    return result;
}

template <typename Result, KtxOperation Op, typename... Args>
Result Call(Args... args) {
    // The call is logged before it is answered, so calls that fail are logged too.
    std::vector<double> numbers;
    (AddNumber(numbers, args), ...);
    Fake().Record(KetrixOperationName(Op), std::move(numbers));
    return static_cast<Result>(Answer(Specific{}, Tag<Op>{}, args...));
}

// Each entry of the operations list becomes a function with that entry's name, result type and
// parameter list, which forwards its arguments to Call.
#define KTX_OPERATION(Name, ENUM, ordinal, result, parameters, arguments) \
    result Name parameters {                                              \
        return Call<result, KTX_OP_##ENUM> arguments;                     \
    }
#include "lib/ketrix/api/ketrix_operations.def"

// Built from the same list, each member pointing at the function of the same name, so the table
// and the functions cannot drift apart.
constexpr KtxApi kTable{
#define KTX_OPERATION(Name, ENUM, ordinal, result, parameters, arguments) .Name = Name,
#include "lib/ketrix/api/ketrix_operations.def"
};

}  // namespace

KtxRecordingFake& KtxRecordingFake::Instance() {
    // A function-local static: every user of Table() shares this one state until Reset clears it.
    static KtxRecordingFake fake;
    return fake;
}

const KtxApi* KtxRecordingFake::Table() const {
    return &kTable;
}

void KtxRecordingFake::Reset() {
    openResults_.clear();
    axisCount_ = 4;
    status_.clear();
    decodeAnswers_.clear();
    readings_.clear();
    checkErrors_.clear();
    errorTexts_.clear();
    results_.clear();
    // Two default controllers, numbered 0 and 1, each with four axes.
    controllers_ = {FakeController(0), FakeController(1)};
    axisParameters_.clear();
    calls_.clear();
    recording_ = true;
}

void KtxRecordingFake::SetOpenResult(std::int16_t controller, std::int16_t result) {
    openResults_[controller] = result;
}
void KtxRecordingFake::SetAxisCount(std::int16_t count) {
    axisCount_ = count;
}
void KtxRecordingFake::SetCondition(std::int16_t axis, std::int16_t condition, bool holds) {
    // The condition is masked to 0–31; for example, condition 33 sets bit 1. Indexing status_ adds
    // a zero word for an axis not seen before.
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

KtxControllerInfo KtxRecordingFake::FakeController(std::int16_t number) {
    KtxControllerInfo info{};
    info.number = number;
    info.axisCount = 4;
    std::snprintf(info.model, sizeof info.model, "Recorded controller %d", number);
    return info;
}
void KtxRecordingFake::SetControllers(std::vector<KtxControllerInfo> controllers) {
    controllers_ = std::move(controllers);
}
void KtxRecordingFake::SetAxisParameters(std::int16_t axis, const KtxAxisParameters& parameters) {
    axisParameters_[axis] = parameters;
}
KtxAxisParameters KtxRecordingFake::AxisParameters(std::int16_t axis) const {
    if (auto it = axisParameters_.find(axis); it != axisParameters_.end()) return it->second;
    // Valid parameters that differ by axis, so that a mix-up shows.
    KtxAxisParameters p{};
    // The top speed scales with the axis (axis 2 gives 2000000), so values read for the wrong axis
    // stand out.
    p.maxVelocity = 1000000.0 * axis;
    p.acceleration = 2000.0;
    p.deceleration = 3000.0;
    p.followingErrorLimit = 50.0;
    p.softLimitLow = -10000.0;
    p.softLimitHigh = 10000.0;
    p.servoLagMs = 1.0;
    p.settleWindow = 0.5;
    return p;
}

std::uint32_t KtxRecordingFake::StatusWord(std::int16_t axis) const {
    auto it = status_.find(axis);
    return it == status_.end() ? 0u : it->second;
}

void KtxRecordingFake::Record(const char* operation, std::vector<double> args) {
    // When recording_ is false, calls are still answered but not logged.
    if (recording_) calls_.push_back({operation, std::move(args)});
}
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
std::int16_t KtxRecordingFake::NextCheckError() {
    if (checkErrors_.empty()) return 0;
    const std::int16_t result = checkErrors_.front();
    // Taking from the front makes the queue first-in, first-out.
    checkErrors_.erase(checkErrors_.begin());
    return result;
}
std::int16_t KtxRecordingFake::DecodeAnswer(std::uint32_t status, std::int16_t condition) const {
    if (auto it = decodeAnswers_.find({status, condition}); it != decodeAnswers_.end())
        return it->second;
    // Unless an answer is scripted, a condition outside 0–31 answers 0; otherwise the answer is
    // that bit of the status word.
    if (condition < 0 || condition > 31) return 0;
    return static_cast<std::int16_t>((status >> condition) & 1u);
}
std::string KtxRecordingFake::ErrorTextOf(std::int16_t code) const {
    auto it = errorTexts_.find(code);
    // Without scripted text, code -5 reads "Error -5".
    return it == errorTexts_.end() ? "Error " + std::to_string(code) : it->second;
}
