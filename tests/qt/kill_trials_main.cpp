// The kill-trial programs' entry: their folders, gtest's options, then --trials and --seed.
#include <gtest/gtest.h>

#include "tests/qt/kill_trials.h"
#include "tests/support/test_folders.h"

int main(int argc, char** argv) {
    ProcessFolders();
    ::testing::InitGoogleTest(&argc, argv);
    kill_trials::ParseTrialOptions(argc, argv);
    return RUN_ALL_TESTS();
}
