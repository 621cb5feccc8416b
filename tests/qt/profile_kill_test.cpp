// The settings file survives its writer's death and a full disk, on the real backend's file code:
// - a writer process killed with SIGKILL at random moments leaves, each time, the old or the new
//   whole text of the write it was making: never a mix, a cut text or no file;
// - a write onto a full file system answers FALSE and leaves the old file whole, and writing goes
//   on once there is room again.
// Usage beyond ctest: doz_profile_kill_test --trials=N (default 200) [--seed=S]
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/profile.h"
#include "tests/qt/kill_trials.h"
#include "tests/qt/profile_write_sequence.h"

namespace {

using namespace kill_trials;

// The file's text after each write of the sequence, computed forward as the trials need it.
class ExpectedTexts {
  public:
    const std::string& After(std::uint64_t n) {
        while (done_ < n) {
            ++done_;
            const auto& key = profile_sequence::KeyOf(done_);
            text_ = *initext::Set(text_, key.section, key.key, profile_sequence::ValueOf(done_));
        }
        return text_;
    }

  private:
    std::uint64_t done_ = 0;
    std::string text_{profile_sequence::kStartText};
};

class ProfileKillTest : public TrialFolderTest {
  protected:
    ProfileKillTest() : TrialFolderTest("kill-", "brisko.ini", profile_sequence::kStartText) {}

    ExpectedTexts expected_;
};

TEST_F(ProfileKillTest, WriterMakesTheSequenceTheTestExpects) {
    ExpectWriterFollowsTheSequence(DOZ_PROFILE_WRITER, file_,
                                   SequenceOf(profile_sequence::WrittenCount, expected_));
}

TEST_F(ProfileKillTest, KilledWriterLeavesTheOldOrTheNewWholeText) {
    ExpectKillsLeaveWholeTexts("settings file", DOZ_PROFILE_WRITER, folder_, file_,
                               SequenceOf(profile_sequence::WrittenCount, expected_));
}

TEST(ProfileFullDiskTest, FullDiskKeepsTheOldFileAndWritingGoesOnLater) {
    const fs::path folder = ProcessFolders().Root() / "small-disk";
    SmallDisk disk(folder);
    if (const std::string why = disk.Mount(); !why.empty()) {
        GTEST_SKIP() << "no small tmpfs can be mounted here (" << why
                     << "); the full disk is still covered by the injected failure of "
                        "ProfileFileTest.FailedStepKeepsTheOldFileAndLeavesNoTemporaryFile";
    }
    const std::string path = (folder / "brisko.ini").string();
    ASSERT_TRUE(WritePrivateProfileStringA("X Axis", "Axis", "1", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("X Axis", "Flip", "0", path.c_str()));
    const auto old = ReadWhole(path);
    ASSERT_TRUE(old);

    const fs::path filler = folder / "filler";
    disk.Fill(filler);
    EXPECT_FALSE(WritePrivateProfileStringA("X Axis", "Axis", "2", path.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("Settings", "XPos", "-4", path.c_str()));
    EXPECT_EQ(ReadWhole(path), old);
    EXPECT_EQ(GetPrivateProfileIntA("X Axis", "Axis", 7, path.c_str()), 1u);
    EXPECT_EQ(Entries(folder), 2) << "a temporary file was left on the full disk";

    fs::remove(filler);
    EXPECT_TRUE(WritePrivateProfileStringA("X Axis", "Axis", "2", path.c_str()));
    EXPECT_EQ(GetPrivateProfileIntA("X Axis", "Axis", 7, path.c_str()), 2u);
}

}  // namespace
