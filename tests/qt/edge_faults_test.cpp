// Faults at the edges, on the whole program as an operator runs it: joystick 1 pulled out while
// both axes jog under a calibration whose zero is off the stick's centre, the controller ceasing
// to answer while the axes jog and while points play back, and Save All Axes Settings into a
// read-only folder or onto a full disk.
#include <SDL.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/library_binding.h"
#include "core/program_state.h"
#include "core/resource_ids.h"
#include "lib/ketrix/simulator/simulator.h"
#include "lib/ketrix/simulator/simulator_faults.h"
#include "lib/plondu/axis_store.h"
#include "motion/dialog_library.h"
#include "motion/motion_library.h"
#include "platform/qt/virtual_pad.h"
#include "platform/timer.h"
#include "tests/qt/kill_trials.h"
#include "tests/qt/program_run.h"
#include "tests/qt/qt_test_support.h"

using namespace qttest;

namespace {

// Every KtxSetVelocity the program makes, with the program's clock and the joystick capture's
// poll count when it was made: the simulator's table with that one entry wrapped. Tests order
// events by polls, never by milliseconds (the latency figure is the benchmark's).
struct VelocityCommand {
    DWORD at;
    unsigned long poll;
    std::int16_t axis;
    double velocity;
};
std::vector<VelocityCommand> gVelocities;
const KtxApi* gSimulator = nullptr;

std::int16_t RecordSetVelocity(std::int16_t handle, std::int16_t axis, double velocity) {
    gVelocities.push_back({GetTickCount(), dozqt::CapturePolls(), axis, velocity});
    return gSimulator->SetVelocity(handle, axis, velocity);
}

const KtxApi* RecordingSimulator() {
    static KtxApi table;
    gSimulator = KetrixSimulator(PlatformMotionHost());
    table = *gSimulator;
    table.SetVelocity = RecordSetVelocity;
    gVelocities.clear();
    return &table;
}

// The last velocity the program commanded for `axis` at or after `since`; NaN when none.
double LastCommanded(std::int16_t axis, DWORD since) {
    double velocity = std::nan("");
    for (const VelocityCommand& c : gVelocities) {
        if (c.axis == axis && c.at - since < 0x80000000u) velocity = c.velocity;
    }
    return velocity;
}

// The first command for `axis` made after capture poll `poll` had started; nullptr when none.
const VelocityCommand* FirstCommandAfterPoll(std::int16_t axis, unsigned long poll) {
    for (const VelocityCommand& c : gVelocities) {
        if (c.axis == axis && c.poll > poll) return &c;
    }
    return nullptr;
}

KtxAxisSnapshot Inside(std::int16_t axis) {
    KtxAxisSnapshot s{};
    KetrixAxisSnapshot(0, axis, &s);
    return s;
}

bool Moving(std::int16_t axis) {
    const KtxAxisSnapshot s = Inside(axis);
    return s.moving != 0 || s.commandVelocity != 0.0;
}

// Runs the event loop until the joystick capture has polled `polls` more times.
void PassPolls(unsigned long polls) {
    const unsigned long start = dozqt::CapturePolls();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dozqt::CapturePolls() - start >= polls; }, 30000))
        << "the capture stopped polling";
}

void Click(HWND dialog, int id) {
    QTest::mouseClick(dozqt::WidgetOf(GetDlgItem(dialog, id)), Qt::LeftButton);
}

// Chooses Exit when the script leaves, however it leaves (a failed ASSERT included), so the
// program always ends.
struct ExitWhenDone {
    HWND window;
    ~ExitWhenDone() { PostMessageA(window, WM_COMMAND, IDM_EXIT, 0); }
};

bool BothOn() {
    return KtxDecodeStatus(gState.hController, gState.xStatus, COND_ENABLED) != 0 &&
           KtxDecodeStatus(gState.hController, gState.yStatus, COND_ENABLED) != 0;
}

// The settings file of a calibrated joystick: X's zero at 20000 and Y's at 45000, no dead band,
// so neither a reading of 0 nor the centre (32768) is rest for either axis.
void WriteOffCentreSettings() {
    std::ofstream out(ProcessFolders().Program() / "brisko.ini");
    out << "[General]\nCalibrated=1\n\n";
    const struct {
        const char* section;
        int axis, zero, flip;
    } axes[] = {{"X Axis", 1, 20000, 0}, {"Y Axis", 2, 45000, 1}};
    for (const auto& a : axes) {
        out << '[' << a.section << "]\nAxis=" << a.axis
            << "\nDisplay=0\nFastSpeed=500000.000000\nSlowSpeed=25000.000000\n"
               "MaxTravel=1000000.000000\nMinTravel=-1000000.000000\nDeadBand=0\nZero="
            << a.zero << "\nRange=32767\nFlip=" << a.flip << "\n\n";
    }
    out << "[Settings]\nControllerID=0\nAutoInit=0\n";
}

class EdgeFaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = qttest::VirtualJoystickUnavailable(); !why.empty())
            GTEST_SKIP() << why;
        ASSERT_TRUE(FreshBackend());
        WriteOffCentreSettings();
        ResetProgramState();
        BindMotionLibrary(RecordingSimulator());
        BindDialogLibrary(PlonduLibrary());
    }
};

// Both axes jog; the stick is pulled out. The first command each axis gets after the loss is the
// rest (velocity 0), made at the first capture poll after it, and the axes decelerate to a stop;
// plugged back in, nothing moves until the stick does, and that move jogs both axes again.
TEST_F(EdgeFaultsTest, JoystickLostMidJogRestsBothAxesAtTheNextCapturePoll) {
    VirtualJoystick stick;
    ASSERT_TRUE(stick.Attached());
    bool ran = false;
    ASSERT_TRUE(RunProgram([&](HWND window) {
        const ExitWhenDone exit{window};
        ASSERT_GT(gState.hController, 0);
        ASSERT_EQ(gState.xAxis.zero, 20000);
        ASSERT_EQ(gState.yAxis.zero, 45000);
        Click(window, IDC_X_ON);
        Click(window, IDC_Y_ON);
        ASSERT_TRUE(QTest::qWaitFor(BothOn));

        stick.SetAxis(0, 3000);
        stick.SetAxis(1, -3000);
        ASSERT_TRUE(QTest::qWaitFor([] { return Moving(1) && Moving(2); }, 10000))
            << "X " << Inside(1).commandVelocity << ", Y " << Inside(2).commandVelocity;

        const DWORD lost = GetTickCount();
        const unsigned long lostAtPoll = dozqt::CapturePolls();
        stick.Detach();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return LastCommanded(1, lost) == 0.0 && LastCommanded(2, lost) == 0.0; }, 10000))
            << "velocities after the loss: X " << LastCommanded(1, lost) << ", Y "
            << LastCommanded(2, lost);
        for (std::int16_t axis : {std::int16_t{1}, std::int16_t{2}}) {
            const VelocityCommand* first = FirstCommandAfterPoll(axis, lostAtPoll);
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->velocity, 0.0) << "axis " << axis << " got a jog before its rest";
            EXPECT_EQ(first->poll, lostAtPoll + 1) << "axis " << axis << " rested at a later poll";
        }
        EXPECT_EQ(Inside(1).programmedVelocity, 0.0);
        EXPECT_EQ(Inside(2).programmedVelocity, 0.0);
        ASSERT_TRUE(QTest::qWaitFor([] { return !Moving(1) && !Moving(2); }, 10000))
            << "still moving: X " << Inside(1).commandVelocity << ", Y "
            << Inside(2).commandVelocity;

        // Back in, centred: under this calibration the centre is a deflection on both axes, so a
        // return read as a move would jog them.
        const std::size_t commands = gVelocities.size();
        const double x = Inside(1).commandPosition, y = Inside(2).commandPosition;
        ASSERT_TRUE(stick.Attach());
        PassPolls(6);
        EXPECT_EQ(gVelocities.size(), commands) << "a command went out before the stick moved";
        EXPECT_EQ(Inside(1).commandPosition, x);
        EXPECT_EQ(Inside(2).commandPosition, y);
        EXPECT_FALSE(Moving(1) || Moving(2));

        const DWORD moved = GetTickCount();
        stick.SetAxis(0, -1000);
        ASSERT_TRUE(QTest::qWaitFor([] { return Moving(1) && Moving(2); }, 10000))
            << "jogging did not resume with the stick's move";
        EXPECT_GT(LastCommanded(1, moved), 0.0);  // 31768 against a zero of 20000: forward
        EXPECT_GT(LastCommanded(2, moved), 0.0);  // 32768 against 45000, flipped: forward
        ran = true;
    })) << "the main window never showed";
    EXPECT_TRUE(ran);
}

// Every error question the program opens, counted as it opens: polled from the event loop, so
// nested questions are seen too. A question asked while the first is still open is answered No
// at once, so a program that asks again fails the count rather than hanging the test.
class QuestionWatch {
  public:
    QuestionWatch() {
        poll_.setInterval(2);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box == nullptr || !box->isVisible()) continue;
                if (seen_.insert(box).second) texts_.push_back(box->text().toStdString());
                if (first_ == nullptr) {
                    first_ = box;
                } else if (box != first_) {
                    auto* no =
                        box->findChild<QAbstractButton*>(QStringLiteral("answer_%1").arg(IDNO));
                    if (no != nullptr) no->click();
                }
            }
        });
        poll_.start();
    }
    int Count() const { return static_cast<int>(texts_.size()); }
    const std::vector<std::string>& Texts() const { return texts_; }

  private:
    QTimer poll_;
    std::set<QMessageBox*> seen_;
    QPointer<QMessageBox> first_;  // while it is open, questions asked over it are answered No
    std::vector<std::string> texts_;
};

// Runs `script` once a message box is open, from inside the box's own loop.
class InsideQuestion {
  public:
    explicit InsideQuestion(std::function<void(QMessageBox*)> script) : script_(std::move(script)) {
        poll_.setInterval(2);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (QMessageBox* box = OpenBox()) {
                poll_.stop();
                script_(box);
                ran_ = true;
            }
        });
        poll_.start();
    }
    bool Ran() const { return ran_; }

  private:
    std::function<void(QMessageBox*)> script_;
    QTimer poll_;
    bool ran_ = false;
};

void Answer(QMessageBox* box, int answer) {
    auto* button = box->findChild<QAbstractButton*>(QStringLiteral("answer_%1").arg(answer));
    ASSERT_NE(button, nullptr);
    button->click();
}

// Paints the main window gets, counted by an event filter.
class PaintCount : public QObject {
  public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int Count() const { return count_; }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count_;
        return false;
    }

  private:
    int count_ = 0;
};

// With the error question open the main window still works: it repaints when asked, its menu
// bar's first menu pops up and closes, and a call posted to the event loop runs before the
// capture's next poll but one.
void ExpectResponsive(HWND window) {
    QWidget* widget = dozqt::WidgetOf(window);
    ASSERT_NE(widget, nullptr);
    PaintCount paints(widget);
    widget->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.Count() > 0; }, 2000))
        << "the main window did not repaint";

    auto* bar = widget->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->actions().isEmpty());
    QAction* first = bar->actions().first();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(first).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return first->menu()->isVisible(); }, 2000))
        << "the menu did not open";
    first->menu()->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !first->menu()->isVisible(); }, 2000));

    const unsigned long posted = dozqt::CapturePolls();
    bool answered = false;
    unsigned long answeredAtPoll = 0;
    QTimer::singleShot(0, widget, [&] {
        answered = true;
        answeredAtPoll = dozqt::CapturePolls();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 2000));
    EXPECT_LE(answeredAtPoll - posted, 1u) << "the event loop answered late";
}

// The stick at rest under the off-centre calibration: X reads 20000, Y 45000.
void CentreOnZero(VirtualJoystick& stick) {
    stick.SetAxis(0, 20000 - 32768);
    stick.SetAxis(1, 45000 - 32768);
}

// The controller stops answering and stays silent for 20 status ticks while the question is
// open, with the stick held: one question in all. The window stays usable meanwhile. Then the
// controller answers again and the question is answered No: the tick runs again.
void UnresponsiveWhileQuestionOpen(HWND window, QuestionWatch& questions, bool& checked) {
    const int running = gState.running;
    InsideQuestion inside([&](QMessageBox* box) {
        EXPECT_EQ(gState.running, running);
        EXPECT_NE(box->text().indexOf(QLatin1String("does not respond")), -1)
            << box->text().toStdString();
        PassPolls(20);
        EXPECT_EQ(questions.Count(), 1) << "the silent controller was reported more than once";
        ExpectResponsive(window);
        KetrixSetUnresponsive(0, 0);
        Answer(box, IDNO);
        checked = true;
    });
    KetrixSetUnresponsive(0, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inside.Ran(); }, 5000)) << "no question opened";
}

// Both axes switched on and jogging, the stick held off centre.
void JogBothAxes(HWND window, VirtualJoystick& stick) {
    Click(window, IDC_X_ON);
    Click(window, IDC_Y_ON);
    ASSERT_TRUE(QTest::qWaitFor(BothOn));
    stick.SetAxis(0, 3000);
    stick.SetAxis(1, -3000);
    ASSERT_TRUE(QTest::qWaitFor([] { return Moving(1) && Moving(2); }, 10000));
}

// Velocity 0 commanded to both axes since `since`, and both stopped, each within a second: well
// before either axis could reach its soft limit and stop there.
void ExpectBothAtRestSoonAfter(DWORD since) {
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return LastCommanded(1, since) == 0.0 && LastCommanded(2, since) == 0.0; }, 1000))
        << "no rest commanded: X " << LastCommanded(1, since) << ", Y " << LastCommanded(2, since);
    EXPECT_TRUE(QTest::qWaitFor([] { return !Moving(1) && !Moving(2); }, 1000))
        << "still moving: X " << Inside(1).commandVelocity << ", Y " << Inside(2).commandVelocity;
}

TEST_F(EdgeFaultsTest, UnresponsiveControllerMidJogIsReportedOnceAndTheWindowStaysUsable) {
    VirtualJoystick stick;
    ASSERT_TRUE(stick.Attached());
    bool checked = false;
    ASSERT_TRUE(RunProgram([&](HWND window) {
        const ExitWhenDone exit{window};
        ASSERT_GT(gState.hController, 0);
        ASSERT_NO_FATAL_FAILURE(JogBothAxes(window, stick));

        QuestionWatch questions;
        UnresponsiveWhileQuestionOpen(window, questions, checked);
        ASSERT_TRUE(checked);
        // Answering again, the controller still runs the jog the held stick commands; the tick
        // is back, and the stick let go to its rest brings both axes to a stop.
        const DWORD centred = GetTickCount();
        CentreOnZero(stick);
        ExpectBothAtRestSoonAfter(centred);
        EXPECT_EQ(questions.Count(), 1);
    })) << "the main window never showed";
}

// The stick is let go to its rest while the controller does not answer, so the centring move's
// commands cannot reach it. Once it answers again and the question is answered No, both axes
// come to rest all the same: the stick no longer commands them.
TEST_F(EdgeFaultsTest, StickCentredWhileTheControllerIsSilentLeavesNoAxisMovingOnceItAnswers) {
    VirtualJoystick stick;
    ASSERT_TRUE(stick.Attached());
    bool checked = false;
    ASSERT_TRUE(RunProgram([&](HWND window) {
        const ExitWhenDone exit{window};
        ASSERT_GT(gState.hController, 0);
        ASSERT_NO_FATAL_FAILURE(JogBothAxes(window, stick));

        QuestionWatch questions;  // the questions the centring's failed calls ask are answered No
        DWORD back = 0;           // when the controller answers again
        InsideQuestion inside([&](QMessageBox* box) {
            CentreOnZero(stick);
            PassPolls(6);
            back = GetTickCount();
            KetrixSetUnresponsive(0, 0);
            PassPolls(2);
            Answer(box, IDNO);
            checked = true;
        });
        KetrixSetUnresponsive(0, 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return inside.Ran(); }, 5000));
        ASSERT_TRUE(checked);
        ExpectBothAtRestSoonAfter(back);
    })) << "the main window never showed";
}

// Playback runs between two taught points when the controller stops answering: one question,
// the window usable; answered No once the controller is back, playback goes on to its end and
// both axes come to rest.
TEST_F(EdgeFaultsTest, UnresponsiveControllerMidPlaybackIsReportedOnceAndPlaybackEndsAtRest) {
    VirtualJoystick stick;
    ASSERT_TRUE(stick.Attached());
    bool checked = false;
    ASSERT_TRUE(RunProgram([&](HWND window) {
        const ExitWhenDone exit{window};
        ASSERT_GT(gState.hController, 0);
        Click(window, IDC_X_ON);
        Click(window, IDC_Y_ON);
        ASSERT_TRUE(QTest::qWaitFor(BothOn));

        // Two points far apart: at rest where the axes start, and after a jog of both.
        CentreOnZero(stick);
        PassPolls(2);
        Click(window, IDC_LEARN);
        stick.SetAxis(0, 8000);
        stick.SetAxis(1, 8000);
        PassPolls(10);
        CentreOnZero(stick);
        ASSERT_TRUE(QTest::qWaitFor([] { return !Moving(1) && !Moving(2); }, 10000));
        Click(window, IDC_LEARN);
        ASSERT_EQ(gState.pointTotal, 2u);

        Click(window, IDC_REWIND);
        Click(window, IDC_RUN);
        ASSERT_EQ(gState.running, 1);
        ASSERT_TRUE(QTest::qWaitFor([] { return Moving(1) || Moving(2); }, 10000));

        QuestionWatch questions;
        UnresponsiveWhileQuestionOpen(window, questions, checked);
        ASSERT_TRUE(checked);
        EXPECT_TRUE(QTest::qWaitFor([] { return gState.running == 0; }, 20000))
            << "playback did not end";
        EXPECT_TRUE(QTest::qWaitFor([] { return !Moving(1) && !Moving(2); }, 10000));
        EXPECT_EQ(questions.Count(), 1);
    })) << "the main window never showed";
}

// Save All Axes Settings into a read-only folder and onto a full disk (a small tmpfs of this
// process's own): each time the operator is told why, with the library's error code, and the
// store saved before is kept whole; once the folder is writable or there is room again, the
// command saves without a word.
TEST_F(EdgeFaultsTest, AFailedSaveOfAllAxesIsReportedAndKeepsTheStore) {
    const std::filesystem::path folder = ProcessFolders().Root() / "store-disk";
    kill_trials::SmallDisk disk(folder);
    if (const std::string why = disk.Mount(); !why.empty()) {
        GTEST_SKIP() << "no small tmpfs can be mounted here (" << why << ")";
    }
    const std::filesystem::path store = folder / "axes.ini";
    PlonduSetAxisStorePath(store.c_str());
    VirtualJoystick stick;
    ASSERT_TRUE(stick.Attached());
    const struct {
        const char* name;
        std::function<void()> spoil, mend;
        const char* reason;
    } cases[] = {
        {"read-only folder", [&] { ASSERT_TRUE(disk.SetReadOnly(true)); },
         [&] { ASSERT_TRUE(disk.SetReadOnly(false)); }, "Read-only file system"},
        {"full disk", [&] { disk.Fill(folder / "filler"); },
         [&] { std::filesystem::remove(folder / "filler"); }, "No space left on device"},
    };
    int reported = 0;
    ASSERT_TRUE(RunProgram([&](HWND window) {
        const ExitWhenDone exit{window};
        ASSERT_GT(gState.hController, 0);
        QuestionWatch boxes;
        SendMessageA(window, WM_COMMAND, IDM_SAVE_AXES, 0);
        const auto saved = kill_trials::ReadWhole(store);
        ASSERT_TRUE(saved) << "the first save wrote no store";
        EXPECT_EQ(boxes.Count(), 0) << "a good save was reported";

        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            c.spoil();
            std::string text;
            {
                WhenBoxOpens answer([&](QMessageBox* box) {
                    text = box->text().toStdString();
                    box->button(QMessageBox::Ok)->click();
                });
                SendMessageA(window, WM_COMMAND, IDM_SAVE_AXES, 0);
            }
            EXPECT_NE(text.find("(error -104)"), std::string::npos) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            EXPECT_EQ(kill_trials::ReadWhole(store), saved) << "the store saved before changed";
            c.mend();
            EXPECT_EQ(kill_trials::Entries(folder), 1) << "a temporary file was left";
            ++reported;
        }
        const int before = boxes.Count();
        SendMessageA(window, WM_COMMAND, IDM_SAVE_AXES, 0);
        EXPECT_EQ(boxes.Count(), before) << "a good save was reported";
        EXPECT_EQ(gState.busy, 0);
    })) << "the main window never showed";
    EXPECT_EQ(reported, 2);
    PlonduSetAxisStorePath(nullptr);
}

}  // namespace
