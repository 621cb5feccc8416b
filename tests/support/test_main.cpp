// The entry of the test programs without a window system: the tests run in their own folders.
#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/test_folders.h"

int main(int argc, char** argv) {
    ProcessFolders();
    ::testing::InitGoogleTest(&argc, argv);
    // A test whose child process is this program started again (on Windows, which has no fork)
    // names itself here, so the child runs that test alone whatever the command line says.
    if (const char* test = std::getenv("DOZ_CHILD_TEST")) ::testing::GTEST_FLAG(filter) = test;
    return RUN_ALL_TESTS();
}
