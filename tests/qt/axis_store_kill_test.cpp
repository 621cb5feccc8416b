// The dialog library's axis store survives its writer's death, a read-only folder and a full
// disk:
// - a writer process killed with SIGKILL at random moments leaves, each time, the old or the new
//   whole store of the save it was making: never a mix, a cut store or no file;
// - a save into a read-only folder or onto a full file system gives PLONDU_ERR_WRITE_FAILED with
//   the system's reason, leaves the old store whole and no temporary file, and saving goes on
//   once the folder is writable or there is room again.
// Usage beyond ctest: doz_axis_store_kill_test --trials=N (default 200) [--seed=S]
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/qt/axis_store_write_sequence.h"
#include "tests/qt/kill_trials.h"

namespace {

using namespace kill_trials;

// The store after each write of the sequence, made forward as the trials need it by the same
// saves in this process, into a store of its own.
class ExpectedStores {
  public:
    explicit ExpectedStores(fs::path scratch) : scratch_(std::move(scratch)) {}

    std::string After(std::uint64_t n) {
        if (!opened_) {
            opened_ = controllers_.Open();
            EXPECT_TRUE(opened_) << "the simulator would not open controllers 0 and 1";
            WriteWhole(scratch_, axis_store_sequence::kStartText);
        }
        PlonduSetAxisStorePath(scratch_.c_str());
        while (done_ < n) {
            ++done_;
            EXPECT_EQ(controllers_.Write(done_), 0) << PlonduStoreWriteError();
        }
        return ReadWhole(scratch_).value_or("");
    }

  private:
    fs::path scratch_;
    axis_store_sequence::Controllers controllers_;
    bool opened_ = false;
    std::uint64_t done_ = 0;
};

class AxisStoreKillTest : public TrialFolderTest {
  protected:
    AxisStoreKillTest()
        : TrialFolderTest("store-kill-", "axes.ini", axis_store_sequence::kStartText) {}

    ExpectedStores expected_{ProcessFolders().Root() / "expected-axes.ini"};
};

TEST_F(AxisStoreKillTest, WriterMakesTheSequenceTheTestExpects) {
    ExpectWriterFollowsTheSequence(DOZ_AXIS_STORE_WRITER, file_,
                                   SequenceOf(axis_store_sequence::WrittenCount, expected_));
}

TEST_F(AxisStoreKillTest, KilledWriterLeavesTheOldOrTheNewWholeStore) {
    ExpectKillsLeaveWholeTexts("axis store", DOZ_AXIS_STORE_WRITER, folder_, file_,
                               SequenceOf(axis_store_sequence::WrittenCount, expected_));
}

// A store on a small tmpfs, saved once; `spoil` then makes the next save fail with `reason`,
// `mend` lets saving go on.
void ExpectFailedSaveKeepsTheStore(const std::function<void(SmallDisk&, const fs::path&)>& spoil,
                                   const std::function<void(SmallDisk&, const fs::path&)>& mend,
                                   const char* reason) {
    const fs::path folder = ProcessFolders().Root() / "small-disk";
    SmallDisk disk(folder);
    if (const std::string why = disk.Mount(); !why.empty()) {
        GTEST_SKIP() << "no small tmpfs can be mounted here (" << why << ")";
    }
    const fs::path store = folder / "axes.ini";
    axis_store_sequence::Controllers controllers;
    ASSERT_TRUE(controllers.Open());
    PlonduSetAxisStorePath(store.c_str());
    ASSERT_EQ(controllers.Write(1), 0) << PlonduStoreWriteError();
    const auto old = ReadWhole(store);
    ASSERT_TRUE(old);

    spoil(disk, folder);
    EXPECT_EQ(controllers.Write(3), PLONDU_ERR_WRITE_FAILED);
    EXPECT_NE(std::string(PlonduStoreWriteError()).find(reason), std::string::npos)
        << PlonduStoreWriteError();
    EXPECT_EQ(ReadWhole(store), old);
    EXPECT_EQ(controllers.Write(4), PLONDU_ERR_WRITE_FAILED);  // the other controller's entry
    EXPECT_EQ(ReadWhole(store), old);
    mend(disk, folder);
    EXPECT_EQ(Entries(folder), 1) << "a temporary file was left";

    EXPECT_EQ(controllers.Write(5), 0) << PlonduStoreWriteError();
    EXPECT_EQ(axis_store_sequence::WrittenCount(ReadWhole(store).value_or("")), 5u);
    EXPECT_STREQ(PlonduStoreWriteError(), "");
}

TEST(AxisStoreFailedSaveTest, ReadOnlyFolderKeepsTheOldStore) {
    ExpectFailedSaveKeepsTheStore(
        [](SmallDisk& disk, const fs::path&) { ASSERT_TRUE(disk.SetReadOnly(true)); },
        [](SmallDisk& disk, const fs::path&) { ASSERT_TRUE(disk.SetReadOnly(false)); },
        "Read-only file system");
}

TEST(AxisStoreFailedSaveTest, FullDiskKeepsTheOldStore) {
    ExpectFailedSaveKeepsTheStore(
        [](SmallDisk& disk, const fs::path& folder) { disk.Fill(folder / "filler"); },
        [](SmallDisk&, const fs::path& folder) { fs::remove(folder / "filler"); },
        "No space left on device");
}

}  // namespace
