// Runs the Qt backend's tests inside one QApplication, offscreen unless told otherwise, in
// folders of their own, with the dialog library's control classes registered as the program's
// start registers them.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>

#include "tests/qt/qt_test_support.h"
#include "tests/support/test_folders.h"

int main(int argc, char** argv) {
    ProcessFolders();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!qttest::FreshBackend()) {
        std::fprintf(stderr, "the dialog library's control classes could not be registered\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
