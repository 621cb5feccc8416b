// Standard controls and registered-class windows on the Qt backend, in a small test template.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <array>

#include "platform/paint.h"
#include "platform/templates.h"
#include "platform/window_class.h"
#include "tests/qt/qt_test_support.h"

using namespace qttest;

namespace {

// Control ids of the test template; kChild is not in the template but is given at run time to a
// window made inside the frame.
constexpr int kFrame = 20, kCheck = 10, kList = 11, kField = 12, kCustom = 13, kChild = 77;
constexpr const char* kClassName = "QtTestClass";
constexpr DWORD kChildVisible = WS_CHILD | WS_VISIBLE;

// The custom item uses kClassName, which SetUpTestSuite registers before any dialog is made, and
// the OK item is the only BS_DEFPUSHBUTTON, so it is the button Enter presses when no button has
// the focus.
constexpr std::array<DialogItemTemplate, 7> kItems{{
    {kFrame, "BUTTON", kChildVisible | BS_GROUPBOX, 5, 5, 100, 60, "Frame"},
    {kCheck, "BUTTON", kChildVisible | WS_TABSTOP | BS_CHECKBOX, 10, 18, 70, 10, "Flip"},
    {kList, "COMBOBOX", kChildVisible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 10, 32, 50, 49,
     nullptr},
    {kField, "EDIT", kChildVisible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 10, 48, 50, 12,
     nullptr},
    {kCustom, kClassName, kChildVisible, 110, 5, 40, 40, "Readout"},
    {IDOK, "BUTTON", kChildVisible | WS_TABSTOP | BS_DEFPUSHBUTTON, 110, 70, 40, 14, "OK"},
    {IDCANCEL, "BUTTON", kChildVisible | WS_TABSTOP | BS_PUSHBUTTON, 155, 70, 40, 14, "Cancel"},
}};
// RunDialog and DialogBoxParamA find this template by its name once AddDialogTemplates has added
// it.
const DialogTemplate kTestDialog{"QtTestDialog", 0x00C800C0,      10, 10,    200, 90, nullptr,
                                 "Test",         "MS Sans Serif", 8,  kItems};

// Its one item names a class that is never registered, so making this dialog fails.
constexpr std::array<DialogItemTemplate, 1> kBrokenItems{{
    {1, "NoSuchClass", kChildVisible, 0, 0, 10, 10, nullptr},
}};
const DialogTemplate kBrokenDialog{
    "QtBrokenDialog", 0x00C800C0,      0, 0,           50, 50, nullptr,
    "Broken",         "MS Sans Serif", 8, kBrokenItems};

// Paints its client area red with a black disc in the middle, and keeps its text by default.
LRESULT TestClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Text reads are kept out of the log, so tests that read the control's text with
    // GetWindowTextA add nothing to the counts of other messages.
    if (message != WM_GETTEXT && message != WM_GETTEXTLENGTH) {
        Rec().log.push_back({window, message, wParam, lParam});
    }
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    RECT rc{};
    GetClientRect(window, &rc);
    // The brush only needs to live for FillRect, so it is deleted at once instead of being
    // selected into the context.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &rc, red);
    DeleteObject(red);
    // Ellipse fills with the selected brush, so the black stock brush makes a black disc over the
    // middle half of the client area; for a client 40 wide and 40 high it runs from 10 to 30 on
    // both axes. The old brush goes back in before EndPaint.
    HGDIOBJ previous = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Ellipse(dc, rc.right / 4, rc.bottom / 4, rc.right * 3 / 4, rc.bottom * 3 / 4);
    SelectObject(dc, previous);
    EndPaint(window, &ps);
    return 0;
}

class ControlsTest : public ::testing::Test {
  protected:
    // Runs once for the suite, so the class is registered once; a second registration in each test
    // would fail.
    static void SetUpTestSuite() {
        static const DialogTemplate* const templates[] = {&kTestDialog, &kBrokenDialog};
        AddDialogTemplates(templates);
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = TestClassProc;
        // Eight bytes of window storage: SetWindowLongA can use offsets 0 and 4, and offset 8 lies
        // beyond them.
        windowClass.cbWndExtra = 8;
        windowClass.lpszClassName = kClassName;
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        windowClass.lpszClassName = "qttestclass";  // names match without regard to case
        EXPECT_EQ(RegisterClassA(&windowClass), 0);
    }
    // Each test starts with an empty log, so it counts only its own messages.
    void SetUp() override { Rec() = Recorder{}; }
};

// The box is a plain BS_CHECKBOX: a click sends BN_CLICKED but leaves the state unchecked, and
// only CheckDlgButton changes it.
TEST_F(ControlsTest, CheckBoxIsToggledOnlyByTheProcedure) {
    RunDialog("QtTestDialog", [](HWND dialog) {
        HWND box = GetDlgItem(dialog, kCheck);
        QTest::mouseClick(dozqt::WidgetOf(box), Qt::LeftButton);
        const auto commands = Rec().Of(WM_COMMAND);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_TRUE(IsCommand(commands[0], MAKELONG(kCheck, BN_CLICKED), AsParam(box)));
        EXPECT_EQ(IsDlgButtonChecked(dialog, kCheck), BST_UNCHECKED);
        EXPECT_TRUE(CheckDlgButton(dialog, kCheck, BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(dialog, kCheck), BST_CHECKED);
        CheckDlgButton(dialog, kCheck, 7);  // any nonzero state shows checked
        EXPECT_EQ(IsDlgButtonChecked(dialog, kCheck), BST_CHECKED);
        CheckDlgButton(dialog, kCheck, BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kCheck), BST_UNCHECKED);
    });
}

// Entries keep the order they were added in, so index 1 is "Axis 1", the second one added. An
// index past the end returns CB_ERR and leaves nothing selected.
TEST_F(ControlsTest, ListKeepsEntriesInOrderAndSelectsOnlyWhenTold) {
    RunDialog("QtTestDialog", [](HWND dialog) {
        for (const char* entry : {"Axis 2", "Axis 1", "Axis 3"}) {
            SendDlgItemMessageA(dialog, kList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        }
        EXPECT_EQ(SendDlgItemMessageA(dialog, kList, CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(SendDlgItemMessageA(dialog, kList, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(SendDlgItemMessageA(dialog, kList, CB_SETCURSEL, 1, 0), 1);
        char text[16];
        GetDlgItemTextA(dialog, kList, text, sizeof text);
        EXPECT_STREQ(text, "Axis 1");  // not sorted
        EXPECT_EQ(SendDlgItemMessageA(dialog, kList, CB_SETCURSEL, 5, 0), CB_ERR);
        EXPECT_EQ(SendDlgItemMessageA(dialog, kList, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_TRUE(Rec().Of(WM_COMMAND).empty());  // the program's own changes are silent

        HWND list = GetDlgItem(dialog, kList);
        SendMessageA(list, CB_SETCURSEL, 0, 0);
        // A key press from the user, unlike CB_SETCURSEL, moves the choice from 0 to 1 and sends
        // one WM_COMMAND with code 1.
        QTest::keyClick(dozqt::WidgetOf(list), Qt::Key_Down);
        EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 1);
        const auto commands = Rec().Of(WM_COMMAND);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_TRUE(IsCommand(commands[0], MAKELONG(kList, 1), AsParam(list)));
    });
}

// One typed character gives exactly one EN_CHANGE, and the field then reads back as the number 7.
TEST_F(ControlsTest, TypingNotifiesAChangeWithANonZeroCode) {
    RunDialog("QtTestDialog", [](HWND dialog) {
        HWND field = GetDlgItem(dialog, kField);
        QTest::keyClicks(dozqt::WidgetOf(field), "7");
        const auto commands = Rec().Of(WM_COMMAND);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_TRUE(IsCommand(commands[0], MAKELONG(kField, EN_CHANGE), AsParam(field)));
        EXPECT_EQ(GetDlgItemInt(dialog, kField, nullptr, FALSE), 7u);
    });
}

// Enter in the field presses the default OK, Enter on the focused Cancel presses Cancel, and
// Escape presses Cancel too. With OK disabled, Enter in the field sends nothing, so three commands
// are expected in all.
TEST_F(ControlsTest, EnterPressesTheFocusedButtonElseTheDefaultOne) {
    RunDialog("QtTestDialog", [](HWND dialog) {
        HWND ok = GetDlgItem(dialog, IDOK);
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        QWidget* field = dozqt::WidgetOf(GetDlgItem(dialog, kField));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QWidget* cancelWidget = dozqt::WidgetOf(cancel);
        cancelWidget->setFocus();
        QTest::keyClick(cancelWidget, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Escape);
        // A disabled default button is not pressed.
        EXPECT_FALSE(EnableWindow(ok, FALSE));
        EXPECT_FALSE(IsWindowEnabled(ok));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(EnableWindow(ok, TRUE));
        const auto commands = Rec().Of(WM_COMMAND);
        ASSERT_EQ(commands.size(), 3u);
        EXPECT_TRUE(IsCommand(commands[0], MAKELONG(IDOK, BN_CLICKED), AsParam(ok)));
        EXPECT_TRUE(IsCommand(commands[1], MAKELONG(IDCANCEL, BN_CLICKED), AsParam(cancel)));
        EXPECT_TRUE(IsCommand(commands[2], MAKELONG(IDCANCEL, BN_CLICKED), AsParam(cancel)));
    });
}

// The custom control's WM_CREATE must come before WM_INITDIALOG in the log, so the control already
// exists when the dialog procedure starts.
TEST_F(ControlsTest, RegisteredClassIsCreatedBeforeStartUpAndKeepsTextAndStorage) {
    RunDialog("QtTestDialog", [](HWND dialog) {
        const auto& log = Rec().log;
        HWND custom = GetDlgItem(dialog, kCustom);
        ASSERT_NE(custom, nullptr);
        const auto create = std::find_if(log.begin(), log.end(),
                                         [](const Message& m) { return m.message == WM_CREATE; });
        const auto init = std::find_if(log.begin(), log.end(),
                                       [](const Message& m) { return m.message == WM_INITDIALOG; });
        ASSERT_NE(create, log.end());
        EXPECT_EQ(create->window, custom);
        EXPECT_LT(create - log.begin(), init - log.begin());

        char text[32];
        // 7 is the length of "Readout", the text from the template.
        EXPECT_EQ(GetWindowTextA(custom, text, sizeof text), 7);
        EXPECT_STREQ(text, "Readout");
        EXPECT_TRUE(SetDlgItemTextA(dialog, kCustom, "-3075"));
        GetWindowTextA(custom, text, sizeof text);
        EXPECT_STREQ(text, "-3075");

        // SetWindowLongA answers the value it replaces: 0 at first, then 55.
        EXPECT_EQ(SetWindowLongA(custom, 4, 55), 0);
        EXPECT_EQ(SetWindowLongA(custom, 4, 66), 55);
        EXPECT_EQ(GetWindowLongA(custom, 4), 66);
        EXPECT_EQ(GetWindowLongA(custom, 0), 0);
        EXPECT_EQ(SetWindowLongA(custom, 8, 1), 0);  // beyond the class's 8 bytes
        EXPECT_EQ(GetWindowLongA(custom, 8), 0);
    });
}

// The first wait makes sure the dialog has painted. Two invalidations may be merged into one
// paint, so the test only asks for at least one more.
TEST_F(ControlsTest, PaintingReachesTheWidgetThroughWmPaint) {
    RunDialog("QtTestDialog", [](HWND dialog) {
        HWND custom = GetDlgItem(dialog, kCustom);
        ASSERT_TRUE(QTest::qWaitFor([] { return Rec().Count(WM_PAINT) >= 1; }));
        const int before = Rec().Count(WM_PAINT);
        InvalidateRect(custom, nullptr, FALSE);
        InvalidateRect(custom, nullptr, FALSE);
        ASSERT_TRUE(QTest::qWaitFor([before] { return Rec().Count(WM_PAINT) > before; }));
        // The widget's grabbed image must show the red fill at a corner and the black disc at the
        // centre.
        const QImage image = dozqt::WidgetOf(custom)->grab().toImage();
        EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 0, 0));
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(0, 0, 0));
    });
}

TEST_F(ControlsTest, ChildOfAFrameIsPlacedInItAndDiesAlone) {
    RunDialog("QtTestDialog", [](HWND dialog) {
        HWND frame = GetDlgItem(dialog, kFrame);
        int data = 0;
        // The frame is the parent and &data is the creation parameter, which the test expects to
        // find as the lParam of the logged WM_CREATE.
        HWND child = CreateWindowExA(0, kClassName, nullptr, kChildVisible, 10, 20, 30, 15, frame,
                                     reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kChild)),
                                     GetModuleHandleA(nullptr), &data);
        ASSERT_NE(child, nullptr);
        const auto creates = Rec().Of(WM_CREATE);
        ASSERT_FALSE(creates.empty());
        EXPECT_EQ(creates.back().window, child);
        EXPECT_EQ(creates.back().lParam, reinterpret_cast<LPARAM>(&data));
        RECT frameRect{}, childRect{}, client{};
        GetWindowRect(frame, &frameRect);
        GetWindowRect(child, &childRect);
        GetClientRect(child, &client);
        // The position is measured from the frame's corner: the child sits 10 right and 20 down,
        // and with no border its client area is the full 30 by 15.
        EXPECT_EQ(childRect.left - frameRect.left, 10);
        EXPECT_EQ(childRect.top - frameRect.top, 20);
        EXPECT_EQ(client.right, 30);
        EXPECT_EQ(client.bottom, 15);
        EXPECT_EQ(GetDlgItem(frame, kChild), child);
        // GetDlgItem only searches the direct children of the window it is given, so the dialog
        // does not find the frame's child.
        EXPECT_EQ(GetDlgItem(dialog, kChild), nullptr);  // only direct children

        // Destroying the child sends WM_DESTROY to it alone; the frame no longer finds it, and the
        // dialog's other controls stay.
        EXPECT_TRUE(DestroyWindow(child));
        const auto destroys = Rec().Of(WM_DESTROY);
        ASSERT_EQ(destroys.size(), 1u);
        EXPECT_EQ(destroys[0].window, child);
        EXPECT_EQ(GetDlgItem(frame, kChild), nullptr);
        EXPECT_NE(GetDlgItem(dialog, kCustom), nullptr);
        EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", nullptr, kChildVisible, 0, 0, 1, 1, frame,
                                  nullptr, nullptr, nullptr),
                  nullptr);
    });
}

// A control that cannot be made fails the whole dialog with -1, before the procedure ever gets
// WM_INITDIALOG.
TEST_F(ControlsTest, DialogWithAControlThatCannotBeMadeFails) {
    EXPECT_EQ(DialogBoxParamA(nullptr, "QtBrokenDialog", nullptr, RecordingProc, 0), -1);
    EXPECT_EQ(Rec().Count(WM_INITDIALOG), 0);
}

}  // namespace
