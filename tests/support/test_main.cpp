// The entry of the test programs without a window system: the tests run in their own folders.
#include <gtest/gtest.h>

#include "tests/support/test_folders.h"

int main(int argc, char** argv) {
    ProcessFolders();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
