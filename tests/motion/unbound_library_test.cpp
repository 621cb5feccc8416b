// A call through a library that was never bound is a fault of the program's start-up: in a debug
// build it stops there, naming the operation, rather than jumping through a null table.
#include <gtest/gtest.h>

#include <functional>

#include "motion/dialog_library.h"
#include "motion/motion_library.h"

namespace {

struct UnboundCase {
    const char* operation;
    std::function<void()> call;
};

// The operation's name in the report: glibc's names the function ("KtxOpen(...)"), Windows' only
// shows the failed check, where the name is two literals ("Ktx" "Open"). GoogleTest's simple
// expressions on Windows have no groups or alternatives.
std::string NamedUnbound(const std::string& operation) {
    return operation.substr(0, 3) + "\\W*" + operation.substr(3) + ".*: no \\w+ library is bound";
}

class UnboundLibrary : public ::testing::TestWithParam<UnboundCase> {};

TEST_P(UnboundLibrary, StopsNamingTheOperation) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is an assert";
#else
    EXPECT_DEATH(
        {
            BindMotionLibrary(nullptr);
            BindDialogLibrary(nullptr);
            GetParam().call();
        },
        NamedUnbound(GetParam().operation));
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Forwarders, UnboundLibrary,
    ::testing::Values(UnboundCase{"PldInit", [] { PldInit(); }},
                      UnboundCase{"PldSelectController",
                                  [] { PldSelectController(nullptr, 1, 0, 0); }},
                      UnboundCase{"KtxOpen", [] { KtxOpen(1, KTX_OPEN_DEFAULT, ""); }},
                      UnboundCase{"KtxDecodeStatus", [] { KtxDecodeStatus(1, 0, 1); }}),
    [](const auto& param) { return std::string(param.param.operation); });

}  // namespace
