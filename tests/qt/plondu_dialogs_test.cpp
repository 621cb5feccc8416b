// The dialog library's axis setup as a real dialog over the main window, with the simulated
// controller bound as the program binds it: the operator types a new maximum velocity, a refused
// value first, and the simulated axis takes the new one. The main window's timer keeps ticking
// while the dialog is open.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "app/library_binding.h"
#include "core/program_state.h"
#include "lib/ketrix/simulator/simulator.h"
#include "lib/plondu/dialog_ids.h"
#include "motion/dialog_library.h"
#include "motion/motion_library.h"
#include "platform/timer.h"
#include "tests/qt/qt_test_support.h"

using namespace qttest;

namespace {

template <typename Widget>
Widget* ControlOf(HWND dialog, int id) {
    QWidget* widget = dozqt::WidgetOf(dialog);
    return widget == nullptr ? nullptr
                             : widget->findChild<Widget*>(QStringLiteral("control_%1").arg(id));
}

void Type(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClicks(field, text);
}

TEST(PlonduDialogsQtTest, AnEditedMaximumVelocityReachesTheSimulatedAxis) {
    Rec() = Recorder{};
    ResetProgramState();
    BindMotionLibrary(KetrixSimulator(PlatformMotionHost()));
    BindDialogLibrary(PlonduLibrary());
    const std::int16_t h = KtxOpen(0, 2, "");
    ASSERT_GT(h, 0);

    bool edited = false;
    RunDialog("MainDialog", [&](HWND main) {
        ASSERT_NE(SetTimer(main, 9, 20, nullptr), 0u);
        QString refusal;
        int ticksWhileOpen = 0;
        QTimer operatorActs;
        operatorActs.setSingleShot(true);
        QObject::connect(&operatorActs, &QTimer::timeout, [&] {
            HWND setup = nullptr;
            if (!QTest::qWaitFor([&] {
                    return (setup = DialogNamed(PLD_AXIS_SETUP_TEMPLATE, true)) != nullptr;
                })) {
                ADD_FAILURE() << "the axis setup never showed";
                EndDialog(DialogNamed(PLD_AXIS_SETUP_TEMPLATE, false), kScriptDone);
                return;
            }
            QWidget* window = dozqt::WidgetOf(setup);
            EXPECT_EQ(window->windowTitle(), QStringLiteral("Axis 1 Setup"));
            EXPECT_TRUE(window->isModal());
            auto* field = ControlOf<QLineEdit>(setup, PLD_SETUP_MAX_VELOCITY);
            auto* ok = ControlOf<QPushButton>(setup, IDOK);
            if (field == nullptr || ok == nullptr) {
                ADD_FAILURE() << "the maximum velocity field or OK is missing";
                EndDialog(setup, kScriptDone);
                return;
            }
            EXPECT_EQ(field->text(), QStringLiteral("1000000"));

            // The main window's timer keeps arriving while the dialog is open.
            const int ticks = Rec().Count(WM_TIMER);
            EXPECT_TRUE(QTest::qWaitFor([&] { return Rec().Count(WM_TIMER) >= ticks + 3; }));
            ticksWhileOpen = Rec().Count(WM_TIMER) - ticks;

            Type(field, QStringLiteral("-5"));
            {
                const WhenBoxOpens answer([&](QMessageBox* box) {
                    refusal = box->text();
                    box->button(QMessageBox::Ok)->click();
                });
                QTest::mouseClick(ok, Qt::LeftButton);
            }
            EXPECT_TRUE(window->isVisible()) << "a refused value closed the dialog";

            Type(field, QStringLiteral("1234.5"));
            edited = true;
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        operatorActs.start(0);
        EXPECT_EQ(PldAxisSetupDialog(main, h, 1, 0, 0), IDOK);
        EXPECT_TRUE(edited);
        EXPECT_GE(ticksWhileOpen, 3);
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("Maximum velocity must be a number above 0")))
            << refusal.toStdString();
    });

    // The simulated axis limits a faster programmed velocity to the new maximum.
    KtxSetVelocity(h, 1, 5000000.0);
    double velocity = 0.0;
    KtxGetVelocity(h, 1, &velocity);
    EXPECT_EQ(velocity, 1234.5);
    double other = 0.0;
    KtxSetVelocity(h, 2, 5000000.0);
    KtxGetVelocity(h, 2, &other);
    EXPECT_EQ(other, 1000000.0) << "another axis changed";
    KtxClose(h);
}

}  // namespace
