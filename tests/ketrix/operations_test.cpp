// Every table expanded from the operations list puts each operation under its own name: a call
// through the recording fake's table, plain or traced, is recorded and traced as that operation.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "lib/ketrix/simulator/simulator_faults.h"
#include "lib/ketrix/testing/recording_fake.h"
#include "lib/ketrix/testing/traced_api.h"

namespace {

// Room enough for any record or buffer an operation writes.
alignas(8) unsigned char gScratch[512];

// A harmless argument of each parameter type.
template <typename T>
T Dummy() {
    // const char* is tested before the general pointer case because it is a pointer too; it gets
    // "" rather than scratch bytes.
    if constexpr (std::is_same_v<T, const char*>) {
        return "";
    } else if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<T>(gScratch);
    } else {
        // Value-initialised, so numbers are 0 and enums take their zero value.
        return T{};
    }
}

// The parameter list is deduced from the table entry's function pointer type, so one template
// serves every signature. The result is discarded.
template <typename Result, typename... Params>
void CallWithDummies(Result (*entry)(Params...)) {
    entry(Dummy<Params>()...);
}

// The sink's lambdas capture nothing, so they reach the collected trace lines through this global.
std::vector<std::string> gLines;

TEST(OperationsTest, EachTableEntryIsTheOperationOfItsName) {
    KtxRecordingFake& fake = KtxRecordingFake::Instance();
    fake.Reset();
    // The context is null; windows print as "window", text is quoted and doubles go through
    // std::to_string.
    const KtxTraceSink sink{nullptr, [](void*, const std::string& line) { gLines.push_back(line); },
                            [](void*, void*) { return std::string("window"); },
                            [](const char* text) { return "\"" + std::string(text) + "\""; },
                            [](double value) { return std::to_string(value); }};
    const KtxApi* plain = fake.Table();
    const KtxApi* traced = KtxTraced(plain, sink);

    int checked = 0;
// Each KTX_OPERATION line in the .def file expands to this block, run on the plain and the traced
// table. Clearing the calls and lines first makes "exactly one" hold per entry. The name is
// checked against both the enum's name and "Ktx" + Name, and the traced table must write one line
// beginning "KtxName(". A failing ASSERT leaves the whole test.
#define KTX_OPERATION(Name, ENUM, ordinal, result, parameters, arguments)         \
    for (const KtxApi* table : {plain, traced}) {                                 \
        SCOPED_TRACE(#Name);                                                      \
        fake.ClearCalls();                                                        \
        gLines.clear();                                                           \
        CallWithDummies(table->Name);                                             \
        ASSERT_EQ(fake.Calls().size(), 1u);                                       \
        EXPECT_EQ(fake.Calls()[0].operation, KetrixOperationName(KTX_OP_##ENUM)); \
        EXPECT_EQ(fake.Calls()[0].operation, "Ktx" #Name);                        \
        if (table == traced) {                                                    \
            ASSERT_EQ(gLines.size(), 1u);                                         \
            EXPECT_EQ(gLines[0].rfind("Ktx" #Name "(", 0), 0u) << gLines[0];      \
        }                                                                         \
    }                                                                             \
    ++checked;
#include "lib/ketrix/api/ketrix_operations.def"
    // Counts every expansion, so the .def list and KTX_OP_COUNT must agree.
    EXPECT_EQ(checked, KTX_OP_COUNT);
}

}  // namespace
