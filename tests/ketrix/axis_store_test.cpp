// The dialog library's axis store: saving, loading, and what a missing or damaged store does.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/plondu/axis_store.h"
#include "lib/plondu/plondu.h"
#include "tests/ketrix/simulator_fixture.h"

namespace {

// Points the store at a file inside a "store" subfolder of the simulator's folder and binds the
// simulator to the dialog library. TearDown undoes both in reverse order, so the next test starts
// with no store path and no bound library.
class AxisStoreTest : public SimulatorTest {
  protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        store = folder / "store" / "axes.ini";
        PlonduSetAxisStorePath(store.string().c_str());
        PlonduBindMotionLibrary(api);
    }
    void TearDown() override {
        PlonduBindMotionLibrary(nullptr);
        PlonduSetAxisStorePath(nullptr);
        SimulatorTest::TearDown();
    }

    KtxAxisParameters Parameters(std::int16_t h, std::int16_t axis) {
        KtxAxisParameters p{};
        EXPECT_EQ(api->GetAxisParameters(h, axis, &p), 0);
        return p;
    }

    // memcmp compares raw bytes, so every double must survive the text round trip bit for bit. For
    // example, 1.0/3.0 must come back as that exact double, not a rounded decimal.
    static bool Same(const KtxAxisParameters& a, const KtxAxisParameters& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }

    std::string StoreText() {
        std::ifstream in(store);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path store;
};

TEST_F(AxisStoreTest, SavedParametersComeBackExactlyIntoAFreshController) {
    std::int16_t h = api->Open(0, KTX_OPEN_DEFAULT, "");
    KtxAxisParameters changed = Parameters(h, 2);
    // 123456.789012345 and 1/3 need many significant digits to come back exactly. -0.1 checks the
    // sign, and 0.0 checks a zero value.
    changed.maxVelocity = 123456.789012345;
    changed.acceleration = 1.0 / 3.0;
    changed.softLimitLow = -0.1;
    changed.settleWindow = 0.0;
    ASSERT_EQ(api->SetAxisParameters(h, 2, &changed), 0);
    const KtxAxisParameters first = Parameters(h, 1);
    ASSERT_EQ(PlonduSaveAllAxes(h), 0);

    // Another controller's entry stays when controller 0 is saved again.
    const std::int16_t stepper = api->Open(1, KTX_OPEN_DEFAULT, "");
    ASSERT_EQ(PlonduSaveAllAxes(stepper), 0);
    ASSERT_EQ(PlonduSaveAllAxes(h), 0);

    // After Restart, controller 0 has its built-in values again. The ASSERT_FALSE confirms the
    // change is gone, so a matching value after the load can only come from the store.
    Restart();
    h = api->Open(0, KTX_OPEN_DEFAULT, "");
    ASSERT_FALSE(Same(Parameters(h, 2), changed));
    ASSERT_EQ(PlonduInitAllAxes(h), 0);
    EXPECT_TRUE(Same(Parameters(h, 2), changed));
    EXPECT_TRUE(Same(Parameters(h, 1), first));
    // Controller 1's entry was saved before controller 0's second save rewrote the file. It must
    // still be there and load.
    EXPECT_EQ(PlonduInitAllAxes(api->Open(1, KTX_OPEN_DEFAULT, "")), 0);
}

TEST_F(AxisStoreTest, AMissingStoreOrEntryLeavesTheControllerAsItIs) {
    const std::int16_t h = api->Open(0, KTX_OPEN_DEFAULT, "");
    const KtxAxisParameters before = Parameters(h, 1);
    // With no file at all the result is PLONDU_ERR_NO_STORE. With a file that has no entry for
    // this controller it is PLONDU_ERR_NOT_SAVED. In both cases axis 1 must be untouched.
    EXPECT_EQ(PlonduInitAllAxes(h), PLONDU_ERR_NO_STORE);
    EXPECT_TRUE(Same(Parameters(h, 1), before));

    ASSERT_EQ(PlonduSaveAllAxes(api->Open(1, KTX_OPEN_DEFAULT, "")), 0);
    EXPECT_EQ(PlonduInitAllAxes(h), PLONDU_ERR_NOT_SAVED);
    EXPECT_TRUE(Same(Parameters(h, 1), before));
}

TEST_F(AxisStoreTest, ADamagedStoreChangesNothing) {
    const std::int16_t h = api->Open(1, KTX_OPEN_DEFAULT, "");
    ASSERT_EQ(PlonduSaveAllAxes(h), 0);
    const std::string good = StoreText();
    const KtxAxisParameters before = Parameters(h, 1);

    // Each damage keeps axis 1 intact, so a partial load would show on it.
    const auto edit = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const auto at = text.rfind(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // Non-INI bytes are put before the first section. Other damages cut the last axis section away
    // or cut the text four bytes short of its end.
    const std::pair<const char*, std::string> damages[] = {
        {"garbage before the first section", "\x7f\x45LF\n" + good},
        {"a value that is not a number", edit("settle_window = ", "settle_window = x")},
        {"a key missing", edit("settle_window = ", "settle = ")},
        {"a value out of range", edit("max_velocity = ", "max_velocity = -")},
        {"an axis the controller lacks", edit("axis 2]", "axis 3]")},
        {"an axis missing", good.substr(0, good.rfind("[controller 1 axis 2]"))},
        {"cut off mid-line", good.substr(0, good.size() - 4)},
    };
    for (const auto& [what, text] : damages) {
        SCOPED_TRACE(what);
        std::ofstream(store, std::ios::binary | std::ios::trunc) << text;
        // Axis 1 is set to a marker maxVelocity of 7.0 before each load. If the damaged store were
        // applied even partly, axis 1 would no longer equal the marker.
        KtxAxisParameters other = before;
        other.maxVelocity = 7.0;
        api->SetAxisParameters(h, 1, &other);

        // The whole store is refused with PLONDU_ERR_DAMAGED_STORE before any axis is changed.
        EXPECT_EQ(PlonduInitAllAxes(h), PLONDU_ERR_DAMAGED_STORE);
        EXPECT_TRUE(Same(Parameters(h, 1), other));
    }
}

// A store cut short by a crash or a full disk: every shorter prefix of a good store either loads
// exactly what was saved or is refused as damaged, never a value cut inside its digits.
TEST_F(AxisStoreTest, AStoreCutAtAnyByteLoadsWholeOrNotAtAll) {
    const std::int16_t h = api->Open(0, KTX_OPEN_DEFAULT, "");
    KtxAxisParameters odd = Parameters(h, 4);
    odd.settleWindow = 12.375;  // the last value in the store has several digits to cut
    odd.maxVelocity = 987654.25;
    ASSERT_EQ(api->SetAxisParameters(h, 4, &odd), 0);
    ASSERT_EQ(PlonduSaveAllAxes(api->Open(1, KTX_OPEN_DEFAULT, "")), 0);
    ASSERT_EQ(PlonduSaveAllAxes(h), 0);
    const std::string good = StoreText();
    std::vector<KtxAxisParameters> saved;
    for (std::int16_t axis = 1; axis <= 4; ++axis) saved.push_back(Parameters(h, axis));

    KtxAxisParameters marker = saved[0];
    marker.maxVelocity = 7.0;
    int loaded = 0;
    // Covers every proper prefix, from the empty file up to one byte short. Every axis is reset to
    // the marker first, so a load shows on all four.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        std::ofstream(store, std::ios::binary | std::ios::trunc) << good.substr(0, cut);
        for (std::int16_t axis = 1; axis <= 4; ++axis)
            ASSERT_EQ(api->SetAxisParameters(h, axis, &marker), 0);
        const std::int16_t result = PlonduInitAllAxes(h);
        if (result == 0) {
            ++loaded;
            for (std::int16_t axis = 1; axis <= 4; ++axis)
                ASSERT_TRUE(Same(Parameters(h, axis), saved[axis - 1]))
                    << "cut at " << cut << " of " << good.size() << ", axis " << axis;
        } else {
            ASSERT_EQ(result, PLONDU_ERR_DAMAGED_STORE) << "cut at " << cut;
            ASSERT_TRUE(Same(Parameters(h, 1), marker)) << "cut at " << cut;
        }
    }
    // Only a cut of the final line end still holds every byte of every value.
    EXPECT_LE(loaded, 1);
}

TEST_F(AxisStoreTest, AHandleThatIsNotOpenTouchesNoStore) {
    // Handle 42 was never returned by Open. Both calls must fail with KTX_ERR_BAD_HANDLE before
    // the store file is ever created.
    EXPECT_EQ(PlonduSaveAllAxes(42), KTX_ERR_BAD_HANDLE);
    EXPECT_EQ(PlonduInitAllAxes(42), KTX_ERR_BAD_HANDLE);
    EXPECT_FALSE(std::filesystem::exists(store));
}

TEST_F(AxisStoreTest, TheControllerListDescribesEveryInstalledController) {
    WriteConfiguration("[controller 9]\nmodel = Bench rig\naxes = 1\n");
    Restart();
    PlonduControllerEntry entries[2];
    // The return value is the total count, 3 here, even though the array holds only two entries.
    // The built-in controllers 0 and 1 fill it in ascending order, and controller 9 from the file
    // is left out.
    ASSERT_EQ(PlonduListControllers(entries, 2), 3);
    EXPECT_EQ(entries[0].number, 0);
    EXPECT_NE(std::string(entries[0].text).find("4 axes"), std::string::npos) << entries[0].text;
    EXPECT_EQ(entries[1].number, 1);

    PlonduControllerEntry all[3];
    ASSERT_EQ(PlonduListControllers(all, 3), 3);
    EXPECT_EQ(all[2].number, 9);
    // Each entry's text has the form "number: model, count axis", with "axis" singular for a
    // one-axis controller.
    EXPECT_STREQ(all[2].text, "9: Bench rig, 1 axis");
}

}  // namespace
