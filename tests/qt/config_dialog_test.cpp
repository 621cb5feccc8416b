// The Joystick command on the real backend: chosen from the main window's menu, the configuration
// dialog opens over it with the simulated four-axis controller's axes; the operator picks from a
// drop-down list, types into a field and clicks a flip box, and OK writes the records and the
// Calibrated mark into the settings file in the test's own folder. Esc throws the edits away.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <filesystem>
#include <functional>

#include "app/library_binding.h"
#include "app/main_dialog.h"
#include "core/program_state.h"
#include "core/resource_ids.h"
#include "lib/ketrix/simulator/simulator.h"
#include "motion/dialog_library.h"
#include "motion/motion_library.h"
#include "platform/menu.h"
#include "settings/settings_file.h"
#include "tests/qt/qt_test_support.h"

using namespace qttest;

namespace {

// Start-up is left out: the window's commands reach the program's procedure, nothing else.
INT_PTR CommandsOnly(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            Rec().dialog = window;
            return TRUE;
        case WM_COMMAND:
            return MainDlgProc(window, message, wParam, lParam);
        default:
            return FALSE;
    }
}

template <typename Widget>
Widget* ControlOf(HWND dialog, int id) {
    QWidget* widget = dozqt::WidgetOf(dialog);
    return widget == nullptr ? nullptr
                             : widget->findChild<Widget*>(QStringLiteral("control_%1").arg(id));
}

class ConfigDialogQtTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Rec() = Recorder{};
        ResetProgramState();
        ASSERT_TRUE(FreshBackend());
        BindMotionLibrary(KetrixSimulator(PlatformMotionHost()));
        BindDialogLibrary(PlonduLibrary());
        ComposeIniPath();
        std::filesystem::remove(gState.iniPath);
        gState.hController = KtxOpen(0, 2, "");
        ASSERT_GT(gState.hController, 0);
        LoadBothAxes(4);  // no settings file: the defaults
        gState.xAxis.zero = gState.yAxis.zero = 32767;
        gState.xAxis.range = gState.yAxis.range = 32767;
    }
    void TearDown() override {
        KtxClose(gState.hController);
        std::filesystem::remove(gState.iniPath);
    }

    // Chooses Setup > Joystick... in the main window's menu bar; `operate` acts in the
    // configuration dialog once it shows, and must end it. Fails when it never showed.
    void ChooseJoystick(const std::function<void(HWND)>& operate) {
        RunDialog(
            "MainDialog",
            [&](HWND main) {
                bool shown = false;
                QTimer operatorActs;
                operatorActs.setSingleShot(true);
                QObject::connect(&operatorActs, &QTimer::timeout, [&] {
                    HWND config = nullptr;
                    if (!QTest::qWaitFor([&] {
                            return (config = DialogNamed("ConfigDialog", true)) != nullptr;
                        })) {
                        EndDialog(DialogNamed("ConfigDialog", false), 0);
                        return;
                    }
                    shown = true;
                    QWidget* window = dozqt::WidgetOf(config);
                    EXPECT_EQ(window->windowTitle(), QStringLiteral("Joystick Configure"));
                    EXPECT_TRUE(window->isModal());
                    EXPECT_EQ(window->parentWidget(), dozqt::WidgetOf(main));
                    operate(config);
                });
                operatorActs.start(0);
                QAction* item = dozqt::MenuAction(GetMenu(main), IDM_JOYSTICK);
                ASSERT_NE(item, nullptr);
                item->trigger();  // returns once the dialog has closed
                EXPECT_TRUE(shown) << "the configuration dialog never showed";
                xLabel = ControlOf<QLabel>(main, IDC_X_LABEL)->text();
            },
            nullptr, CommandsOnly);
    }

    QString xLabel;
};

TEST_F(ConfigDialogQtTest, OkWritesTheEditedFieldsAndMarksTheSettingsCalibrated) {
    ChooseJoystick([](HWND config) {
        auto* axisList = ControlOf<QComboBox>(config, IDC_CFG_X_AXIS);
        auto* displayList = ControlOf<QComboBox>(config, IDC_CFG_X_DISPLAY);
        auto* fast = ControlOf<QLineEdit>(config, IDC_CFG_X_FAST);
        auto* deadBand = ControlOf<QLineEdit>(config, IDC_CFG_Y_DEADBAND);
        auto* flip = ControlOf<QCheckBox>(config, IDC_CFG_X_FLIP);
        auto* ok = ControlOf<QPushButton>(config, IDOK);
        if (!axisList || !displayList || !fast || !deadBand || !flip || !ok) {
            ADD_FAILURE() << "a control of the configuration dialog is missing";
            EndDialog(config, 0);
            return;
        }
        // The first list has the focus; the axis list holds the controller's four axes.
        QWidget* window = dozqt::WidgetOf(config);
        EXPECT_EQ(window->focusWidget(), axisList);
        EXPECT_EQ(axisList->count(), 4);
        EXPECT_EQ(axisList->currentText(), QStringLiteral("Axis 1"));
        EXPECT_EQ(fast->text(), QStringLiteral("500000"));
        EXPECT_EQ(deadBand->text(), QStringLiteral("2048"));
        EXPECT_TRUE(ok->isDefault());
        // Tab goes round the controls in template order.
        QStringList order;
        for (int i = 0; i < 21; ++i) {
            QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
            order << window->focusWidget()->objectName().mid(8);
        }
        EXPECT_EQ(order.join(QLatin1Char(' ')),
                  QStringLiteral("201 202 203 204 205 206 207 208 210 211 212 213 214 215 216 217 "
                                 "218 1 2 220 200"));

        // The drop-down list opens and a choice in it is taken; the procedure acts on none of it.
        displayList->showPopup();
        EXPECT_TRUE(QTest::qWaitFor([&] { return displayList->view()->isVisible(); }));
        QTest::keyClick(displayList->view(), Qt::Key_Down);
        QTest::keyClick(displayList->view(), Qt::Key_Return);
        EXPECT_EQ(displayList->currentText(), QStringLiteral("Prog. Vel."));

        fast->selectAll();
        QTest::keyClicks(fast, QStringLiteral("1234.5"));
        deadBand->selectAll();
        QTest::keyClicks(deadBand, QStringLiteral("40000"));
        QTest::mouseClick(flip, Qt::LeftButton);
        EXPECT_TRUE(flip->isChecked());
        QTest::mouseClick(flip, Qt::LeftButton);
        QTest::mouseClick(flip, Qt::LeftButton);
        EXPECT_TRUE(flip->isChecked());
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(gState.xAxis.display, 1);
    EXPECT_EQ(gState.xAxis.fastSpeed, 1234.5);
    EXPECT_EQ(gState.xAxis.flip, 1);
    EXPECT_EQ(gState.yAxis.deadBand, -25536);
    EXPECT_EQ(xLabel, QStringLiteral("Vel"));
    EXPECT_EQ(gState.xScale, 1234.5 / (32767 - 2048));
    EXPECT_TRUE(StoredCalibrated());
}

TEST_F(ConfigDialogQtTest, EscThrowsTheEditsAway) {
    const AxisSettings before = gState.xAxis;
    ChooseJoystick([](HWND config) {
        auto* fast = ControlOf<QLineEdit>(config, IDC_CFG_X_FAST);
        auto* flip = ControlOf<QCheckBox>(config, IDC_CFG_X_FLIP);
        if (!fast || !flip) {
            ADD_FAILURE() << "a control of the configuration dialog is missing";
            EndDialog(config, 0);
            return;
        }
        fast->setFocus();
        fast->selectAll();
        QTest::keyClicks(fast, QStringLiteral("7"));
        QTest::keyClick(flip, Qt::Key_Space);
        EXPECT_TRUE(flip->isChecked());
        QTest::keyClick(fast, Qt::Key_Escape);
    });
    EXPECT_EQ(gState.xAxis.fastSpeed, before.fastSpeed);
    EXPECT_EQ(gState.xAxis.flip, before.flip);
    EXPECT_FALSE(StoredCalibrated());
    EXPECT_FALSE(std::filesystem::exists(gState.iniPath));
    EXPECT_EQ(xLabel, QStringLiteral("Pos"));
}

TEST_F(ConfigDialogQtTest, EnterInAFieldPressesOk) {
    ChooseJoystick([](HWND config) {
        auto* zero = ControlOf<QLineEdit>(config, IDC_CFG_Y_ZERO);
        if (zero == nullptr) {
            ADD_FAILURE() << "the Y zero field is missing";
            EndDialog(config, 0);
            return;
        }
        zero->setFocus();
        zero->selectAll();
        QTest::keyClicks(zero, QStringLiteral("-12"));
        QTest::keyClick(zero, Qt::Key_Return);
    });
    EXPECT_EQ(gState.yAxis.zero, -12);
    EXPECT_TRUE(StoredCalibrated());
}

}  // namespace
