// The dialog library works on whatever motion library the program bound: with the recording fake
// bound, saving and loading every axis and the controller list go through the fake.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/plondu/axis_store.h"
#include "tests/support/program_fixture.h"

namespace {

class DialogLibraryTest : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        folder = std::filesystem::temp_directory_path() /
                 ("doz-dialog-library-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        PlonduSetAxisStorePath((folder / "axes.ini").string().c_str());
    }
    void TearDown() override {
        PlonduSetAxisStorePath(nullptr);
        std::filesystem::remove_all(folder);
        ProgramFixture::TearDown();
    }

    // The calls of `operation` since the last ClearCalls, their arguments in order.
    static std::vector<std::vector<double>> CallsOf(const std::string& operation) {
        std::vector<std::vector<double>> found;
        for (const auto& call : fake().Calls()) {
            if (call.operation == operation) found.push_back(call.args);
        }
        return found;
    }

    static bool Same(const KtxAxisParameters& a, const KtxAxisParameters& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }

    std::filesystem::path folder;
};

TEST_F(DialogLibraryTest, SavingAndLoadingEveryAxisGoThroughTheBoundLibrary) {
    // Handle 3 is controller 2 to the fake; it has two axes.
    fake().SetAxisCount(2);
    KtxAxisParameters second = fake().AxisParameters(2);
    second.softLimitLow = -0.25;
    fake().SetAxisParameters(2, second);
    const KtxAxisParameters first = fake().AxisParameters(1);

    ASSERT_EQ(PldSaveAllAxes(3, 0, 0, 0), 0);
    EXPECT_EQ(CallsOf("KtxControllerNumber"), (std::vector<std::vector<double>>{{3}}));
    EXPECT_EQ(CallsOf("KtxGetAxisParameters"), (std::vector<std::vector<double>>{{3, 1}, {3, 2}}));
    EXPECT_TRUE(CallsOf("KtxSetAxisParameters").empty());

    // A fresh fake answers other parameters; loading puts the saved ones back through it.
    fake().Reset();
    fake().SetAxisCount(2);
    ASSERT_FALSE(Same(fake().AxisParameters(2), second));
    ASSERT_EQ(PldInitAllAxes(3, 0, 0, 0), 0);
    EXPECT_EQ(CallsOf("KtxSetAxisParameters"), (std::vector<std::vector<double>>{{3, 1}, {3, 2}}));
    EXPECT_TRUE(Same(fake().AxisParameters(1), first));
    EXPECT_TRUE(Same(fake().AxisParameters(2), second));

    // The library's own answers count: a handle it does not know touches no store.
    fake().SetResult("KtxControllerNumber", KTX_ERR_BAD_HANDLE);
    EXPECT_EQ(PldSaveAllAxes(3, 0, 0, 0), KTX_ERR_BAD_HANDLE);
    EXPECT_EQ(PldInitAllAxes(3, 0, 0, 0), KTX_ERR_BAD_HANDLE);
}

TEST_F(DialogLibraryTest, TheControllerListComesFromTheBoundLibrary) {
    KtxControllerInfo rig{};
    rig.number = 7;
    rig.axisCount = 1;
    std::strcpy(rig.model, "Bench rig");
    fake().SetControllers({rig});

    PlonduControllerEntry entries[2]{};
    ASSERT_EQ(PlonduListControllers(entries, 2), 1);
    EXPECT_EQ(entries[0].number, 7);
    EXPECT_STREQ(entries[0].text, "7: Bench rig, 1 axis");
    EXPECT_EQ(CallsOf("KtxControllerCount").size(), 1u);
    EXPECT_EQ(CallsOf("KtxControllerAt"), (std::vector<std::vector<double>>{{0}}));
}

TEST_F(DialogLibraryTest, AxisCountsNoControllerCanHaveAreRefused) {
    // The most axes a controller has are all saved and loaded; a count beyond that (the largest
    // a 16-bit count can say included) or below 0 is refused, and no store is written.
    fake().SetAxisCount(KTX_MAX_AXES);
    ASSERT_EQ(PldSaveAllAxes(3, 0, 0, 0), 0);
    EXPECT_EQ(CallsOf("KtxGetAxisParameters").size(), std::size_t{KTX_MAX_AXES});
    ASSERT_EQ(PldInitAllAxes(3, 0, 0, 0), 0);
    EXPECT_EQ(CallsOf("KtxSetAxisParameters").size(), std::size_t{KTX_MAX_AXES});

    std::filesystem::remove_all(folder);
    for (std::int16_t count :
         {std::int16_t{KTX_MAX_AXES + 1}, std::int16_t{32767}, std::int16_t{-1}}) {
        fake().SetAxisCount(count);
        fake().ClearCalls();
        EXPECT_EQ(PldSaveAllAxes(3, 0, 0, 0), PLONDU_ERR_BAD_AXIS_COUNT) << count;
        EXPECT_EQ(PldInitAllAxes(3, 0, 0, 0), PLONDU_ERR_BAD_AXIS_COUNT) << count;
        EXPECT_TRUE(CallsOf("KtxGetAxisParameters").empty()) << count;
        EXPECT_FALSE(std::filesystem::exists(folder / "axes.ini")) << count;
    }
}

}  // namespace
