// The main window's template on the Qt backend: routing of clicks, menu, keys and close box;
// modal loops that keep timers and posted messages flowing; dialog lifetime; message boxes.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>

#include "core/resource_ids.h"
#include "lib/plondu/plondu.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/timer.h"
#include "tests/platform/int_field_cases.h"
#include "tests/qt/qt_test_support.h"

using namespace qttest;

namespace {

class MainDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PlonduLibrary()->Init();
        Rec() = Recorder{};
    }
};

// A zero lParam marks a menu command, so each control's handle must keep a nonzero low word; even
// a handle cut to its low 16 bits then never looks like a menu's.
TEST_F(MainDialogTest, ClickArrivesWithIdAndAHandleThatIsNeverAMenuZero) {
    const INT_PTR result = RunDialog("MainDialog", [](HWND dialog) {
        for (int id : {IDC_X_ON, IDC_X_READOUT, IDC_X_LED, IDC_INDEX, IDC_TOTAL, IDC_RUN,
                       IDC_POSITION_GROUP}) {
            HWND control = GetDlgItem(dialog, id);
            ASSERT_NE(control, nullptr) << id;
            EXPECT_NE(LOWORD(reinterpret_cast<std::uintptr_t>(control)), 0) << id;
            EXPECT_EQ(GetDlgCtrlID(control), id);
        }
        HWND on = GetDlgItem(dialog, IDC_Y_ON);
        // The click must produce exactly one WM_COMMAND, sent to the dialog itself, with the
        // button ID in the low word of wParam, BN_CLICKED in the high word and the button's own
        // handle as lParam.
        QTest::mouseClick(dozqt::WidgetOf(on), Qt::LeftButton);
        const auto commands = Rec().Of(WM_COMMAND);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_TRUE(IsCommand(commands[0], MAKELONG(IDC_Y_ON, BN_CLICKED), AsParam(on)));
        EXPECT_EQ(commands[0].window, dialog);
    });
    EXPECT_EQ(result, kScriptDone);
}

TEST_F(MainDialogTest, MenuCommandArrivesWithLongParameterZero) {
    RunDialog("MainDialog", [](HWND dialog) {
        // MenuAction maps a menu handle and command ID to the Qt action behind that item, and
        // triggering it is how the test chooses the item.
        QAction* about = dozqt::MenuAction(GetMenu(dialog), IDM_ABOUT);
        ASSERT_NE(about, nullptr);
        about->trigger();
        const auto commands = Rec().Of(WM_COMMAND);
        ASSERT_EQ(commands.size(), 1u);
        // A menu command carries the bare ID as wParam, with a high word of 0, and an lParam of 0,
        // which is how a procedure tells it from a control notification.
        EXPECT_TRUE(IsCommand(commands[0], IDM_ABOUT, 0));
    });
}

// Keys go through the dialog manager's rules; none of them closes the dialog by itself.
TEST_F(MainDialogTest, EscAndEnterSendCommandsAndNeverClose) {
    RunDialog("MainDialog", [](HWND dialog) {
        QWidget* window = dozqt::WidgetOf(dialog);
        HWND learn = GetDlgItem(dialog, IDC_LEARN);
        struct Case {
            int focus;
            Qt::Key key;
            WPARAM wParam;
            LPARAM lParam;
        };
        // Escape gives IDCANCEL and Return gives IDOK when the focus is on an edit field, while
        // Return on the Learn push button is sent as that button's click, with its handle.
        const Case cases[] = {
            {IDC_INDEX, Qt::Key_Escape, IDCANCEL, 0},  // no Cancel control: the menu branch
            {IDC_INDEX, Qt::Key_Return, IDOK, 0},      // no push button focused, no default
            {IDC_LEARN, Qt::Key_Return, MAKELONG(IDC_LEARN, BN_CLICKED), AsParam(learn)},
        };
        for (const Case& c : cases) {
            // The log is cleared before each case, so the count of exactly one command covers only
            // that case's key.
            Rec().log.clear();
            QWidget* focus = dozqt::WidgetOf(GetDlgItem(dialog, c.focus));
            // Focus decides which rule the key follows, so it is set before the key goes to the
            // focused widget.
            focus->setFocus();
            QTest::keyClick(focus, c.key);
            const auto commands = Rec().Of(WM_COMMAND);
            ASSERT_EQ(commands.size(), 1u) << c.focus << " " << c.key;
            EXPECT_TRUE(IsCommand(commands[0], c.wParam, c.lParam)) << c.key;
            // The window staying visible after each key is the check that no key ended the dialog
            // by itself.
            EXPECT_TRUE(window->isVisible());
        }
    });
}

TEST_F(MainDialogTest, CloseBoxAsksTheProcedureAndFallsBackToCancel) {
    // The recording procedure answers FALSE to WM_CLOSE, so the close is left unhandled and the
    // fallback to IDCANCEL is what gets tested.
    Rec().closeAnswer = FALSE;
    RunDialog("MainDialog", [](HWND dialog) {
        QWidget* window = dozqt::WidgetOf(dialog);
        window->close();
        EXPECT_EQ(Rec().Count(WM_CLOSE), 1);
        // The IDCANCEL command can arrive after close() returns, so the test waits for it rather
        // than counting at once.
        ASSERT_TRUE(QTest::qWaitFor([] { return Rec().Count(WM_COMMAND) == 1; }));
        EXPECT_TRUE(IsCommand(Rec().Of(WM_COMMAND)[0], IDCANCEL, 0));
        // Cancel is only a command here: the procedure does not end the dialog, so the window
        // stays open.
        EXPECT_TRUE(window->isVisible());
    });
}

TEST_F(MainDialogTest, TimersAndPostedMessagesKeepComingWhileAMessageBoxIsOpen) {
    constexpr UINT kPing = WM_APP + 7;
    RunDialog("MainDialog", [](HWND dialog) {
        // SetTimer on a window returns the given ID on success, so getting POLL_TIMER_ID back
        // means the timer is running.
        ASSERT_EQ(SetTimer(dialog, POLL_TIMER_ID, 20, nullptr), POLL_TIMER_ID);
        ASSERT_TRUE(PostMessageA(dialog, kPing, 3, 4));
        EXPECT_EQ(Rec().Count(kPing), 0);  // queued, not delivered inside the call
        bool answeredLate = false;
        // The script runs once the box is open, from inside MessageBoxA's modal loop, so anything
        // delivered meanwhile must come through that loop.
        const WhenBoxOpens answer([&](QMessageBox* box) {
            // Answer only once the procedure has had ticks and the posted message meanwhile.
            answeredLate = QTest::qWaitFor(
                [] { return Rec().Count(WM_TIMER) >= 3 && Rec().Count(kPing) == 1; });
            // Cancel is clicked only after the wait, so MessageBoxA returns IDCANCEL; at 20 ms a
            // tick, three ticks need at least about 60 ms of the box being open.
            box->button(QMessageBox::Cancel)->click();
        });
        EXPECT_EQ(MessageBoxA(dialog, "Joystick not found.", "Doz", MB_OKCANCEL | MB_ICONWARNING),
                  IDCANCEL);
        EXPECT_TRUE(answeredLate);
        // Every tick that arrived carries the timer's ID in wParam.
        for (const Message& m : Rec().Of(WM_TIMER)) EXPECT_EQ(m.wParam, POLL_TIMER_ID);
        const auto ping = Rec().Of(kPing);
        ASSERT_EQ(ping.size(), 1u);
        EXPECT_EQ(ping[0].wParam, 3u);
        EXPECT_EQ(ping[0].lParam, 4);
        // The first KillTimer removes the timer; the second has nothing left to remove and returns
        // FALSE.
        EXPECT_TRUE(KillTimer(dialog, POLL_TIMER_ID));
        EXPECT_FALSE(KillTimer(dialog, POLL_TIMER_ID));
    });
}

TEST_F(MainDialogTest, CheckMarksAreTheProceduresAlone) {
    RunDialog("MainDialog", [](HWND dialog) {
        HMENU menu = GetMenu(dialog);
        ASSERT_NE(menu, nullptr);
        // CheckMenuItem returns the state before the call and sets the new one, and the Qt
        // action's checked state follows it.
        EXPECT_EQ(GetMenuState(menu, IDM_AUTO_INIT, MF_BYCOMMAND), MF_UNCHECKED);
        EXPECT_EQ(CheckMenuItem(menu, IDM_AUTO_INIT, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
        EXPECT_EQ(GetMenuState(menu, IDM_AUTO_INIT, MF_BYCOMMAND), MF_CHECKED);
        QAction* action = dozqt::MenuAction(menu, IDM_AUTO_INIT);
        EXPECT_TRUE(action->isChecked());
        // Choosing the item only sends the command; the mark stays as it was.
        action->trigger();
        // Triggering sends IDM_AUTO_INIT but, unlike a plain checkable QAction, does not toggle
        // the mark.
        EXPECT_TRUE(IsCommand(Rec().Of(WM_COMMAND).at(0), IDM_AUTO_INIT, 0));
        EXPECT_EQ(GetMenuState(menu, IDM_AUTO_INIT, MF_BYCOMMAND), MF_CHECKED);
        EXPECT_EQ(CheckMenuItem(menu, IDM_AUTO_INIT, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
        EXPECT_FALSE(action->isChecked());
        // An ID that belongs to no item makes both GetMenuState and CheckMenuItem return
        // 0xFFFFFFFF, the Win32 failure value.
        EXPECT_EQ(GetMenuState(menu, 4242, MF_BYCOMMAND), 0xFFFFFFFFu);
        EXPECT_EQ(CheckMenuItem(menu, 4242, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFFu);
    });
}

TEST_F(MainDialogTest, IntegerFieldsReadByTheDecimalRules) {
    RunDialog("MainDialog", [](HWND dialog) {
        for (const IntFieldCase& c : IntFieldCases()) {
            // A control's text ends at its first NUL.
            if (c.text.find('\0') != std::string::npos) continue;
            ASSERT_TRUE(SetDlgItemTextA(dialog, IDC_INDEX, c.text.c_str()));
            // Starting translated at -1, neither TRUE nor FALSE, proves that GetDlgItemInt wrote
            // it.
            BOOL translated = -1;
            // A case without a value expects 0 and FALSE; a case with one expects that value and
            // TRUE.
            EXPECT_EQ(GetDlgItemInt(dialog, IDC_INDEX, &translated, c.isSigned),
                      c.value.value_or(0u))
                << ::testing::PrintToString(c);
            EXPECT_EQ(translated, c.value ? TRUE : FALSE) << ::testing::PrintToString(c);
        }
        char text[16];
        // static_cast<UINT>(-1) has every bit set: signed it prints as -1, unsigned as 4294967295,
        // ten digits that fit text[16].
        ASSERT_TRUE(SetDlgItemInt(dialog, IDC_INDEX, static_cast<UINT>(-1), TRUE));
        GetDlgItemTextA(dialog, IDC_INDEX, text, sizeof text);
        EXPECT_STREQ(text, "-1");
        ASSERT_TRUE(SetDlgItemInt(dialog, IDC_INDEX, static_cast<UINT>(-1), FALSE));
        GetDlgItemTextA(dialog, IDC_INDEX, text, sizeof text);
        EXPECT_STREQ(text, "4294967295");
        // A short buffer gets a cut, terminated text and the count copied.
        EXPECT_EQ(GetDlgItemTextA(dialog, IDC_INDEX, text, 4), 3u);
        // 4294967295 cut to 3 characters plus the NUL leaves 429, which matches the returned count
        // of 3.
        EXPECT_STREQ(text, "429");
    });
}

// The place read is the place given, so a window saved and restored at each start stays put
// (placed by its frame, it crept up by the title bar's height a start).
TEST_F(MainDialogTest, WindowIsPlacedByItsInsideAndMeasuredInPixels) {
    RunDialog("MainDialog", [](HWND dialog) {
        // SWP_NOSIZE keeps the size and SWP_NOZORDER keeps the stacking order, so HWND_NOTOPMOST
        // has no effect and only the position changes.
        ASSERT_TRUE(SetWindowPos(dialog, HWND_NOTOPMOST, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
        RECT window{};
        RECT client{};
        ASSERT_TRUE(GetWindowRect(dialog, &window));
        ASSERT_TRUE(GetClientRect(dialog, &client));
        EXPECT_EQ(window.left, 123);
        EXPECT_EQ(window.top, 77);
        const QRect inside = dozqt::WidgetOf(dialog)->geometry();
        // Qt's geometry excludes the frame, so the inside of the window is placed at the point
        // given.
        EXPECT_EQ(inside.topLeft(), QPoint(123, 77));
        // Writing back the place just read leaves the geometry unchanged, which is what keeps a
        // saved and restored window from drifting.
        ASSERT_TRUE(SetWindowPos(dialog, HWND_NOTOPMOST, window.left, window.top, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER));
        EXPECT_EQ(dozqt::WidgetOf(dialog)->geometry(), inside);
        EXPECT_EQ(client.left, 0);
        // The menu bar and frame lie outside the client area.
        EXPECT_GT(window.bottom - window.top, client.bottom);
        EXPECT_GE(window.right - window.left, client.right);
        // Controls placed by dialog units: X row buttons 25 units apart, the same width.
        RECT on{}, off{};
        GetWindowRect(GetDlgItem(dialog, IDC_X_ON), &on);
        GetWindowRect(GetDlgItem(dialog, IDC_X_OFF), &off);
        EXPECT_EQ(on.top, off.top);
        EXPECT_EQ(on.right - on.left, off.right - off.left);
        // The gap in pixels, scaled by 210/25, must match the client width within 2 × 210/25
        // pixels; a 50-pixel gap, for example, predicts 420 ± 16.8.
        EXPECT_NEAR((off.left - on.left) * 210.0 / 25.0, client.right, 210.0 / 25.0 * 2);
        EXPECT_FALSE(IsIconic(dialog));
    });
}

// Dialog lifetime: a missing template, EndDialog during WM_INITDIALOG, DestroyWindow.
TEST_F(MainDialogTest, MissingTemplateReturnsMinusOne) {
    // With no template of that name, DialogBoxParamA returns -1 without ever calling the
    // procedure, so nothing is logged.
    EXPECT_EQ(DialogBoxParamA(nullptr, "NoSuchDialog", nullptr, RecordingProc, 0), -1);
    EXPECT_TRUE(Rec().log.empty());
}

TEST_F(MainDialogTest, EndDialogDuringStartUpReturnsWithoutShowing) {
    // Counts Show events on the widget it filters and returns false, so every event still goes
    // through.
    struct ShowCounter : QObject {
        int shows = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show) ++shows;
            return false;
        }
    } counter;
    // onInit runs while the procedure handles WM_INITDIALOG, so the filter is in place before any
    // show and EndDialog comes before the dialog could appear.
    Rec().onInit = [&counter](HWND dialog) {
        dozqt::WidgetOf(dialog)->installEventFilter(&counter);
        EndDialog(dialog, 0);
    };
    // DialogBoxParamA returns the value passed to EndDialog, while the 99 given here reaches
    // WM_INITDIALOG as its lParam.
    EXPECT_EQ(DialogBoxParamA(nullptr, "MainDialog", nullptr, RecordingProc, 99), 0);
    EXPECT_EQ(counter.shows, 0);
    ASSERT_FALSE(Rec().log.empty());
    EXPECT_EQ(Rec().log.front().message, WM_INITDIALOG);
    EXPECT_EQ(Rec().log.front().lParam, 99);
    // A dialog ended during start-up is still destroyed exactly once.
    EXPECT_EQ(Rec().Count(WM_DESTROY), 1);
}

TEST_F(MainDialogTest, DestroyedDialogReturnsZeroAndItsHandlesDie) {
    HWND button = nullptr;
    // This overload also takes a parent, a procedure and an init parameter, so here RecordingProc
    // logs every message.
    const INT_PTR result = RunDialog(
        "MainDialog",
        [&button](HWND dialog) {
            button = GetDlgItem(dialog, IDC_RUN);
            EXPECT_TRUE(IsWindow(dialog));
            // DestroyWindow ends the modal loop without EndDialog, and the test expects
            // DialogBoxParamA to return 0; a second DestroyWindow on the dead handle fails.
            EXPECT_TRUE(DestroyWindow(dialog));
            EXPECT_FALSE(IsWindow(dialog));
            EXPECT_EQ(Rec().Count(WM_DESTROY), 1);
            EXPECT_FALSE(DestroyWindow(dialog));
        },
        nullptr, RecordingProc, 0);
    EXPECT_EQ(result, 0);
    // Child handles die with their dialog: the old button handle has no ID, accepts no posted
    // message and is no longer a window.
    EXPECT_EQ(GetDlgCtrlID(button), 0);
    EXPECT_FALSE(PostMessageA(button, WM_APP, 0, 0));
    EXPECT_FALSE(IsWindow(button));
}

// Answers of each box style, by button and by closing it.
TEST(MessageBoxTest, AnswersByButtonAndByClosing) {
    struct Case {
        UINT type;
        QMessageBox::StandardButton press;  // NoButton: close the box instead
        int answer;
        QMessageBox::Icon icon;
    };
    // Closing a box gives the answer of its cancelling button: IDOK for MB_OK, IDCANCEL for
    // OK/Cancel and Retry/Cancel, IDNO for Yes/No; the icon flags map to Qt's Information and
    // Warning icons, or NoIcon when none is given.
    const Case cases[] = {
        {MB_OK | MB_ICONINFORMATION, QMessageBox::Ok, IDOK, QMessageBox::Information},
        {MB_OK, QMessageBox::NoButton, IDOK, QMessageBox::NoIcon},
        {MB_OKCANCEL | MB_ICONWARNING, QMessageBox::NoButton, IDCANCEL, QMessageBox::Warning},
        {MB_YESNO, QMessageBox::Yes, IDYES, QMessageBox::NoIcon},
        {MB_YESNO | MB_ICONWARNING, QMessageBox::NoButton, IDNO, QMessageBox::Warning},
        {MB_RETRYCANCEL, QMessageBox::Retry, IDRETRY, QMessageBox::NoIcon},
        {MB_RETRYCANCEL, QMessageBox::NoButton, IDCANCEL, QMessageBox::NoIcon},
    };
    for (const Case& c : cases) {
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // A new WhenBoxOpens is made for each case before MessageBoxA is called, so it is already
        // watching when the box opens.
        const WhenBoxOpens answer([&](QMessageBox* box) {
            // Text and title are joined with "|" so a single comparison checks both.
            text = box->text() + "|" + box->windowTitle();
            icon = box->icon();
            if (c.press == QMessageBox::NoButton) {
                box->close();
            } else {
                box->button(c.press)->click();
            }
        });
        EXPECT_EQ(MessageBoxA(nullptr, "Retry the test?", "Doz", c.type), c.answer) << c.type;
        EXPECT_EQ(text, QStringLiteral("Retry the test?|Doz"));
        EXPECT_EQ(icon, c.icon) << c.type;
    }
}

// The test helpers cannot pass without running: a box answer that was never needed fails, and so
// does a dialog script when its dialog is never made.
TEST(MessageBoxTest, HelpersFailWhenTheirBoxOrDialogNeverCame) {
    // No box opens before the scope ends, so the helper must report a nonfatal failure when it
    // goes out of scope.
    EXPECT_NONFATAL_FAILURE({ const WhenBoxOpens answer([](QMessageBox*) {}); },
                            "no message box opened to be answered");
    bool ran = false;
    EXPECT_NONFATAL_FAILURE(RunDialog("NoSuchDialog", [&ran](HWND) { ran = true; }),
                            "dialog \"NoSuchDialog\" could not be made");
    // Ending the dialog during WM_INITDIALOG means it is made but never shown, so RunDialog has to
    // report that its script did not run.
    const DLGPROC endsAtOnce = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG) EndDialog(dialog, 3);
        return TRUE;
    };
    EXPECT_NONFATAL_FAILURE(RunDialog(
                                "MainDialog", [&ran](HWND) { ran = true; }, nullptr, endsAtOnce, 3),
                            "dialog \"MainDialog\" never showed, so its script did not run");
    // ran staying false shows that neither script ran.
    EXPECT_FALSE(ran);
}

}  // namespace
