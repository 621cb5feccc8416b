// The program's icon as the Qt backend gives it to the application.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>

#include "platform/qt/qt_backend.h"

namespace {

// It is built in at each size a title bar, a taskbar or a switcher asks for; a picture missing
// from the resource would leave that size to the generic icon.
TEST(ProgramIconTest, TheApplicationCarriesEveryBuiltInSize) {
    dozqt::SetProgramIcon();
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    for (int side : {32, 48, 256}) EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    QApplication::setWindowIcon(QIcon());  // windows of later tests show no icon of their own
}

}  // namespace
