/*
 * Traces a fixed list of motion-library operations by hand: each wrapper calls the inner table and
 * emits one line through the sink, with name, arguments, result and, for reads, the value read.
 * Reals and quoted texts come from trace_text rather than from the sink, and status words print as
 * hex. KtxTraced stores the inner table and sink in globals that every wrapper reads, so it must
 * be called before the returned table is used.
 */
#include "lib/ketrix/traced_api.h"

#include "platform/trace_text.h"

#include <cstdio>
#include <cstring>

namespace {

const KtxApi* gInner = nullptr;
KtxTraceSink gSink{};

std::string Num(double v) {
    return trace_text::Real(v);
}
// Together with the double overload, this lets integer results and arguments print as plain
// decimals.
std::string Num(long long v) {
    return std::to_string(v);
}
std::string Hex(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

void Emit(const std::string& text) {
    if (gSink.line != nullptr) gSink.line(gSink.context, text);
}

template <typename R>
R Log(const char* op, const std::string& args, R result, const std::string& extra = {}) {
    // The result is cast to long long, so the long long Num is chosen for any integer result type.
    Emit(std::string(op) + "(" + args + ") = " + Num(static_cast<long long>(result)) + extra);
    return result;
}

std::string I(long long v) {
    return Num(v);
}

std::int16_t Open(std::int16_t c, std::int16_t m, const char* name) {
    return Log("KtxOpen", I(c) + ", " + I(m) + ", " + trace_text::Quote(name),
               gInner->Open(c, m, name));
}
std::int16_t Close(std::int16_t h) {
    return Log("KtxClose", I(h), gInner->Close(h));
}
std::int16_t GetConfiguration(std::int16_t h, void* record) {
    // The inner call runs before the count is copied out, so the trace shows the axis count the
    // library wrote; a null record shows 0.
    const std::int16_t r = gInner->GetConfiguration(h, record);
    std::int16_t count = 0;
    if (record != nullptr) {
        std::memcpy(&count, static_cast<unsigned char*>(record) + KTX_CONFIG_AXIS_COUNT_OFFSET,
                    sizeof count);
    }
    return Log("KtxGetConfiguration", I(h), r, " axes " + I(count));
}
std::int16_t Read(const char* op, std::int16_t (*fn)(std::int16_t, std::int16_t, double*),
                  std::int16_t h, std::int16_t axis, double* out) {
    // The output is read only after fn returns; a null output prints as 0.0.
    const std::int16_t r = fn(h, axis, out);
    return Log(op, I(h) + ", " + I(axis), r, " -> " + Num(out != nullptr ? *out : 0.0));
}
std::int16_t GetPosition(std::int16_t h, std::int16_t a, double* o) {
    // The inner table's function pointer is passed on, so Read can serve all three readers.
    return Read("KtxGetPosition", gInner->GetPosition, h, a, o);
}
std::int16_t GetVelocity(std::int16_t h, std::int16_t a, double* o) {
    return Read("KtxGetVelocity", gInner->GetVelocity, h, a, o);
}
std::int16_t GetFollowingError(std::int16_t h, std::int16_t a, double* o) {
    return Read("KtxGetFollowingError", gInner->GetFollowingError, h, a, o);
}
std::int16_t SetVelocity(std::int16_t h, std::int16_t a, double v) {
    return Log("KtxSetVelocity", I(h) + ", " + I(a) + ", " + Num(v), gInner->SetVelocity(h, a, v));
}
std::int16_t SetOperatingMode(std::int16_t h, std::int16_t a, std::int16_t z, std::int16_t m) {
    return Log("KtxSetOperatingMode", I(h) + ", " + I(a) + ", " + I(z) + ", " + I(m),
               gInner->SetOperatingMode(h, a, z, m));
}
std::int16_t SetDirection(std::int16_t h, std::int16_t a, std::int16_t d) {
    return Log("KtxSetDirection", I(h) + ", " + I(a) + ", " + I(d), gInner->SetDirection(h, a, d));
}
std::int16_t Go(std::int16_t h, std::int16_t a) {
    return Log("KtxGo", I(h) + ", " + I(a), gInner->Go(h, a));
}
std::uint32_t GetStatus(std::int16_t h, std::int16_t a) {
    // Status words skip Log so they print as hex instead of as a decimal.
    const std::uint32_t s = gInner->GetStatus(h, a);
    Emit("KtxGetStatus(" + I(h) + ", " + I(a) + ") = " + Hex(s));
    return s;
}
std::int16_t DecodeStatus(std::int16_t h, std::uint32_t s, std::int16_t c) {
    return Log("KtxDecodeStatus", I(h) + ", " + Hex(s) + ", " + I(c),
               gInner->DecodeStatus(h, s, c));
}
std::int16_t CheckError(std::int16_t h) {
    return Log("KtxCheckError", I(h), gInner->CheckError(h));
}
std::int16_t EnableAxis(std::int16_t h, std::int16_t a, std::int16_t e) {
    return Log("KtxEnableAxis", I(h) + ", " + I(a) + ", " + I(e), gInner->EnableAxis(h, a, e));
}
std::int16_t HaltAxis(std::int16_t h, std::int16_t a) {
    return Log("KtxHaltAxis", I(h) + ", " + I(a), gInner->HaltAxis(h, a));
}
std::int16_t Stop(std::int16_t h, std::int16_t a) {
    return Log("KtxStop", I(h) + ", " + I(a), gInner->Stop(h, a));
}
std::int16_t SetPosition(std::int16_t h, std::int16_t a, double p) {
    return Log("KtxSetPosition", I(h) + ", " + I(a) + ", " + Num(p), gInner->SetPosition(h, a, p));
}
std::int16_t LearnPoint(std::int16_t h, std::int16_t a, std::uint32_t i, std::int16_t v) {
    return Log("KtxLearnPoint", I(h) + ", " + I(a) + ", " + I(i) + ", " + I(v),
               gInner->LearnPoint(h, a, i, v));
}
std::int16_t MoveToPoint(std::int16_t h, std::int16_t a, std::uint32_t i) {
    return Log("KtxMoveToPoint", I(h) + ", " + I(a) + ", " + I(i), gInner->MoveToPoint(h, a, i));
}
std::int16_t Reset(std::int16_t h, std::int16_t z) {
    return Log("KtxReset", I(h) + ", " + I(z), gInner->Reset(h, z));
}
std::int16_t ErrorNotify(void* window, std::int16_t h, std::int16_t v) {
    // Without a windowName function in the sink, every window is traced as "window".
    const std::string name = gSink.windowName ? gSink.windowName(gSink.context, window) : "window";
    return Log("KtxErrorNotify", name + ", " + I(h) + ", " + I(v),
               gInner->ErrorNotify(window, h, v));
}
std::int16_t ErrorText(std::int16_t code, char* buffer, std::int16_t size) {
    const std::int16_t r = gInner->ErrorText(code, buffer, size);
    // The buffer is quoted only when it is non-null and its size is positive.
    return Log("KtxErrorText", I(code) + ", " + I(size), r,
               " -> " + trace_text::Quote(buffer != nullptr && size > 0 ? buffer : ""));
}

// The members are initialized by position, so this order must match the order of KtxApi's members.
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

// Replaces the inner table and sink for every table returned before, since all of them share these
// globals.
const KtxApi* KtxTraced(const KtxApi* inner, const KtxTraceSink& sink) {
    gInner = inner;
    gSink = sink;
    return &kTable;
}
