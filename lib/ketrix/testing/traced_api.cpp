/*
 * Builds a table whose every entry forwards one motion-library operation to the inner table and
 * then hands the sink one text line describing the call. The entries are generated from
 * ketrix_operations.def, so each operation gets a wrapper without writing it by hand. Each wrapper
 * goes through Call, which runs the inner operation first and only then formats the line, so
 * output arguments show what the inner table wrote. Formatting picks a per-operation Line overload
 * when one exists and the generic one otherwise. KtxTraced must run before any entry is called,
 * because the entries read gInner and gSink.
 */
#include "lib/ketrix/testing/traced_api.h"

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include "lib/ketrix/api/axis_parameters.h"
#include "lib/ketrix/api/operations.h"

namespace {

const KtxApi* gInner = nullptr;
KtxTraceSink gSink{};

// Both helpers call the sink's functions without a null check, so a sink must supply real and
// quote before any call is traced.
std::string Real(double v) {
    return gSink.real(v);
}
std::string Quote(const char* text) {
    return gSink.quote(text);
}
std::string Hex(std::uint32_t v) {
    char buf[16];
    // "0x" plus eight hex digits and the terminator is 11 characters, which fits the 16-byte
    // buffer.
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}
std::string Parameters(const KtxAxisParameters& p) {
    std::string text = "{";
    for (int i = 0; i < KTX_AXIS_PARAMETER_COUNT; ++i) {
        if (i > 0) text += ", ";
        // The field accessor is handed a non-const pointer, so each field is read through a local
        // copy of the const parameters.
        KtxAxisParameters copy = p;
        text += Real(*KetrixAxisParameterField(&copy, i));
    }
    return text + "}";
}
std::string Info(const KtxControllerInfo& c) {
    return "{" + std::to_string(c.number) + ", " + std::to_string(c.axisCount) + ", " +
           std::to_string(c.openError) + ", " + std::to_string(c.readDelayMs) + ", " +
           Quote(c.model) + "}";
}

// How one argument reads in the list, and what an output argument shows after the call.
template <typename T>
std::string Argument(T v) {
    if constexpr (std::is_same_v<T, double>) {
        return Real(v);
    } else if constexpr (std::is_same_v<T, const char*>) {
        return Quote(v);
    } else if constexpr (std::is_same_v<T, void*>) {
        return gSink.windowName ? gSink.windowName(gSink.context, v) : "window";
    } else if constexpr (std::is_same_v<T, const KtxAxisParameters*>) {
        return v != nullptr ? Parameters(*v) : "NULL";
    } else if constexpr (std::is_pointer_v<T>) {
        // Output pointers add nothing to the argument list; the generic Line skips empty texts, so
        // they leave no stray comma.
        return {};  // an output, shown after the result
    } else {
        return std::to_string(v);
    }
}
template <typename T>
std::string Output(T v) {
    if constexpr (std::is_same_v<T, double*>) {
        // A null double pointer prints as 0.0 rather than being dereferenced.
        return " -> " + Real(v != nullptr ? *v : 0.0);
    } else if constexpr (std::is_same_v<T, KtxAxisParameters*>) {
        return v != nullptr ? " -> " + Parameters(*v) : "";
    } else if constexpr (std::is_same_v<T, KtxControllerInfo*>) {
        return v != nullptr ? " -> " + Info(*v) : "";
    } else {
        return {};
    }
}
template <typename R>
std::string Result(R result) {
    if constexpr (std::is_same_v<R, std::uint32_t>) {
        return Hex(result);  // a status word
    } else {
        return std::to_string(result);
    }
}

template <KtxOperation Op>
struct Tag {};
// Overload ranks: a line written for one operation beats the generic one.
struct Generic {};
// Specific derives from Generic, so passing Specific{} makes overload resolution prefer a Line
// written for that operation's Tag and fall back to the generic template otherwise.
struct Specific : Generic {};

template <KtxOperation Op, typename R, typename... Args>
std::string Line(Generic, Tag<Op>, R result, Args... args) {
    std::string list;
    for (const std::string& a : std::vector<std::string>{Argument(args)...}) {
        if (a.empty()) continue;
        list += (list.empty() ? "" : ", ") + a;
    }
    // The fold appends each argument's output text in argument order. For a position read with
    // handle 1, axis 2 and result 0, this gives the name, "(1, 2) = 0", then " -> " and the real
    // read.
    return std::string(KetrixOperationName(Op)) + "(" + list + ") = " + Result(result) +
           (Output(args) + ... + std::string());
}

std::string Line(Specific, Tag<KTX_OP_GET_CONFIGURATION>, std::int16_t result, std::int16_t h,
                 void* record) {
    std::int16_t count = 0;
    if (record != nullptr) {
        // memcpy reads the axis count at its byte offset regardless of the record's alignment; a
        // null record shows 0 axes.
        std::memcpy(&count, static_cast<unsigned char*>(record) + KTX_CONFIG_AXIS_COUNT_OFFSET,
                    sizeof count);
    }
    return std::string(KetrixOperationName(KTX_OP_GET_CONFIGURATION)) + "(" + std::to_string(h) +
           ") = " + std::to_string(result) + " axes " + std::to_string(count);
}
std::string Line(Specific, Tag<KTX_OP_DECODE_STATUS>, std::int16_t result, std::int16_t h,
                 std::uint32_t status, std::int16_t condition) {
    return std::string(KetrixOperationName(KTX_OP_DECODE_STATUS)) + "(" + std::to_string(h) + ", " +
           Hex(status) + ", " + std::to_string(condition) + ") = " + std::to_string(result);
}
std::string Line(Specific, Tag<KTX_OP_ERROR_TEXT>, std::int16_t result, std::int16_t code,
                 char* buffer, std::int16_t size) {
    // The buffer is quoted only when it is non-null and its size is positive; otherwise an empty
    // text is shown.
    return std::string(KetrixOperationName(KTX_OP_ERROR_TEXT)) + "(" + std::to_string(code) + ", " +
           std::to_string(size) + ") = " + std::to_string(result) + " -> " +
           Quote(buffer != nullptr && size > 0 ? buffer : "");
}

std::string Line(Specific, Tag<KTX_OP_CONFIGURATION_PROBLEMS>, std::int16_t result, char* buffer,
                 std::int16_t size) {
    return std::string(KetrixOperationName(KTX_OP_CONFIGURATION_PROBLEMS)) + "(" +
           std::to_string(size) + ") = " + std::to_string(result) + " -> " +
           Quote(buffer != nullptr && size > 0 ? buffer : "");
}

template <KtxOperation Op, typename Member, typename... Args>
auto Call(Member KtxApi::*member, Args... args) {
    // The inner call runs before the line is built, so outputs are formatted after the library has
    // filled them.
    const auto result = (gInner->*member)(args...);
    if (gSink.line != nullptr)
        gSink.line(gSink.context, Line(Specific{}, Tag<Op>{}, result, args...));
    return result;
}

#define KTX_OPERATION(Name, ENUM, ordinal, result, parameters, arguments)        \
    result Name parameters {                                                     \
        return Call<KTX_OP_##ENUM>(&KtxApi::Name KTX_TRACE_ARGUMENTS arguments); \
    }
// __VA_OPT__ inserts the comma only when the operation has arguments, so a zero-argument operation
// expands to Call<...>(&KtxApi::Name).
#define KTX_TRACE_ARGUMENTS(...) __VA_OPT__(, ) __VA_ARGS__
#include "lib/ketrix/api/ketrix_operations.def"
#undef KTX_TRACE_ARGUMENTS

// The designated initializers set each member to the forwarding function of the same name in this
// namespace.
constexpr KtxApi kTable{
#define KTX_OPERATION(Name, ENUM, ordinal, result, parameters, arguments) .Name = Name,
#include "lib/ketrix/api/ketrix_operations.def"
};

}  // namespace

// Only one set of globals exists, so a second call redirects every table returned earlier as well.
const KtxApi* KtxTraced(const KtxApi* inner, const KtxTraceSink& sink) {
    gInner = inner;
    gSink = sink;
    return &kTable;
}
