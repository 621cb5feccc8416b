// The joystick configuration dialog on the headless backend: its template, what it shows, how OK
// reads each field, what Cancel and the notifications leave alone; and the configuration command
// around it (the Calibrated mark, the readout labels, the fast scales).
#include "settings/config_dialog.h"

#include "platform/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/main_dialog.h"
#include "core/program_state.h"
#include "core/resource_ids.h"
#include "motion/dialog_library.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "platform/window_class.h"
#include "res/resources.h"
#include "settings/settings_file.h"
#include "tests/support/comma_locale.h"
#include "tests/support/program_fixture.h"

namespace {

constexpr std::int16_t kHandle = 3;
constexpr const char* kPath = "/opt/doz/brisko.ini";

// ---- The template.

struct Row {
    int id;
    const char* className;
    DWORD style;
    short x, y, width, height;
    const char* text;
};

constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;

// The X half of the layout, in template (Tab) order; the Y half is the same 110 units to the
// right, with every identifier 10 higher.
const std::vector<Row> kXHalf = {
    {-1, "BUTTON", kShown | BS_GROUPBOX, 5, 5, 105, 164, "X Axis"},
    {-1, "STATIC", kShown | SS_RIGHT | WS_GROUP, 10, 20, 40, 8, "Axis"},
    {IDC_CFG_X_AXIS, "COMBOBOX", kShown | CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP, 53,
     18, 50, 49, nullptr},
    {-1, "STATIC", kShown | SS_RIGHT | WS_GROUP, 10, 38, 40, 8, "Display"},
    {IDC_CFG_X_DISPLAY, "COMBOBOX", kShown | CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP,
     53, 36, 50, 49, nullptr},
    {-1, "STATIC", kShown | SS_RIGHT | WS_GROUP, 10, 56, 40, 8, "Fast Speed"},
    {IDC_CFG_X_FAST, "EDIT", kShown | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 53, 54, 50, 12,
     nullptr},
    {-1, "STATIC", kShown | SS_RIGHT | WS_GROUP, 10, 72, 40, 8, "Slow Speed"},
    {IDC_CFG_X_SLOW, "EDIT", kShown | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 53, 70, 50, 12,
     nullptr},
    {-1, "STATIC", kShown | SS_RIGHT | WS_GROUP, 10, 88, 40, 8, "Max. Travel"},
    {IDC_CFG_X_MAX, "EDIT", kShown | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 53, 86, 50, 12,
     nullptr},
    {-1, "STATIC", kShown | SS_RIGHT | WS_GROUP, 10, 104, 40, 8, "Min. Travel"},
    {IDC_CFG_X_MIN, "EDIT", kShown | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 53, 102, 50, 12,
     nullptr},
    {-1, "STATIC", kShown | SS_RIGHT | WS_GROUP, 10, 120, 40, 8, "Deadband"},
    {IDC_CFG_X_DEADBAND, "EDIT", kShown | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 53, 118, 50, 12,
     nullptr},
    {-1, "STATIC", kShown | SS_RIGHT | WS_GROUP, 10, 136, 40, 8, "Zero"},
    {IDC_CFG_X_ZERO, "EDIT", kShown | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 53, 134, 50, 12,
     nullptr},
    {IDC_CFG_X_FLIP, "BUTTON", kShown | BS_CHECKBOX | WS_TABSTOP, 30, 152, 70, 10, "Flip Joystick"},
};
const std::vector<Row> kButtons = {
    {IDOK, "BUTTON", kShown | BS_DEFPUSHBUTTON | WS_TABSTOP, 90, 178, 40, 14, "OK"},
    {IDCANCEL, "BUTTON", kShown | BS_PUSHBUTTON | WS_TABSTOP, 135, 178, 40, 14, "Cancel"},
    {IDC_CFG_HELP, "BUTTON", kShown | BS_PUSHBUTTON | WS_TABSTOP, 180, 178, 40, 14, "Help"},
};

std::string Text(const char* text) {
    return text == nullptr ? "(none)" : text;
}

void ExpectItem(const DialogItemTemplate& item, const Row& row) {
    SCOPED_TRACE("control " + std::to_string(row.id) + " " + Text(row.text));
    EXPECT_EQ(item.id, row.id);
    EXPECT_STREQ(item.className, row.className);
    EXPECT_EQ(item.style, row.style);
    EXPECT_EQ(item.x, row.x);
    EXPECT_EQ(item.y, row.y);
    EXPECT_EQ(item.width, row.width);
    EXPECT_EQ(item.height, row.height);
    EXPECT_EQ(Text(item.text), Text(row.text));
}

TEST(ConfigDialogTemplate, LaysOutBothRecordsSideBySideInTabOrder) {
    RegisterProgramTemplates();
    const DialogTemplate* t = FindDialogTemplate("ConfigDialog");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->caption, "Joystick Configure");
    // The dialog itself: caption, style, origin and size in dialog units, no menu, and the font
    // that DS_SETFONT asks for.
    EXPECT_EQ(t->style, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    EXPECT_EQ(t->x, 100);
    EXPECT_EQ(t->y, 50);
    EXPECT_EQ(t->width, 225);
    EXPECT_EQ(t->height, 200);
    EXPECT_EQ(t->menu, nullptr);
    EXPECT_STREQ(t->fontName, "MS Sans Serif");
    EXPECT_EQ(t->fontPoints, 8);
    // The X half has 18 rows (the group box, eight label and field pairs, the Flip box), so the
    // template must hold 2 × 18 + 3 = 39 items, X rows first, then Y rows, then the buttons.
    ASSERT_EQ(t->items.size(), 2 * kXHalf.size() + kButtons.size());
    for (std::size_t i = 0; i < kXHalf.size(); ++i) {
        ExpectItem(t->items[i], kXHalf[i]);
        // The Y row is derived from its X row: x moves by 110 (the group box from 5 to 115), a
        // real identifier grows by 10, and a label's -1 stays -1. This holds every Y identifier to
        // its X identifier plus 10.
        Row y = kXHalf[i];
        y.x = static_cast<short>(y.x + 110);
        if (y.id > 0) y.id += 10;
        // Only the first row, the group box, carries different text between the halves.
        if (i == 0) y.text = "Y Axis";
        ExpectItem(t->items[kXHalf.size() + i], y);
    }
    // The three buttons follow both halves, at items 36 to 38, so they come last in Tab order.
    for (std::size_t i = 0; i < kButtons.size(); ++i)
        ExpectItem(t->items[2 * kXHalf.size() + i], kButtons[i]);
}

// ---- The dialog procedure.

AxisSettings Record(std::int16_t axis, std::int16_t display, double fast, double slow, double max,
                    double min, std::int32_t zero, std::int16_t deadBand, std::int32_t flip) {
    // Builds a record from the fields the dialog shows; range, position and saved velocity are
    // fixed values it never shows, so ExpectSame catches any write to them.
    AxisSettings r{};
    r.axis = axis;
    r.display = display;
    r.fastSpeed = fast;
    r.slowSpeed = slow;
    r.maxTravel = max;
    r.minTravel = min;
    r.position = 42.5;
    r.zero = zero;
    r.deadBand = deadBand;
    // 32767 is kept as loaded by every dialog test; ConfigureJoystickTest overwrites it to give
    // its fast scales.
    r.range = 32767;
    r.flip = flip;
    r.savedVelocity = 800.0;
    return r;
}

// Every field, so that a test sees any change to a record.
void ExpectSame(const AxisSettings& a, const AxisSettings& b) {
    EXPECT_EQ(a.axis, b.axis);
    EXPECT_EQ(a.display, b.display);
    EXPECT_EQ(a.fastSpeed, b.fastSpeed);
    EXPECT_EQ(a.slowSpeed, b.slowSpeed);
    EXPECT_EQ(a.maxTravel, b.maxTravel);
    EXPECT_EQ(a.minTravel, b.minTravel);
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.zero, b.zero);
    EXPECT_EQ(a.deadBand, b.deadBand);
    EXPECT_EQ(a.range, b.range);
    EXPECT_EQ(a.flip, b.flip);
    EXPECT_EQ(a.savedVelocity, b.savedVelocity);
}

class ConfigDialogTest : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // Four axes on the fake controller give the axis lists their four entries, "Axis 1" to
        // "Axis 4".
        fake().SetAxisCount(4);
        gState.hController = kHandle;
        // X shows the rounding of fractions (25000.6 to "25001", 150.4 to "150") and a dead band
        // of -1, which the field shows as 4294967295, its 32 bits printed unsigned.
        gState.xAxis = Record(1, 0, 25000.6, 150.4, 10000.0, -10000.0, 32767, -1, 0);
        // Y holds the halfway cases 2.5 and -3.5, which show as "2" and "-4", a negative zero, and
        // a Flip of 1, shown checked.
        gState.yAxis = Record(2, 2, 500000.0, 25000.0, 2.5, -3.5, -5, 2048, 1);
    }

    // Runs the dialog as the configuration command does; `act` is the operator, inside it. The
    // test fails when the dialog never ran.
    INT_PTR Run(const std::function<void(HWND)>& act) {
        bool ran = false;
        // The operator callback is registered before DialogBoxParamA, which opens the dialog and
        // runs it from inside the call; `ran` stays false if the dialog was never created.
        driver().ExpectDialog("ConfigDialog", [&](HWND dialog) {
            ran = true;
            act(dialog);
        });
        // The handle travels in lParam widened from 16 bits without its sign, so a handle of -5
        // arrives as 65531; ConfigureJoystickTest checks the same widening on the real command.
        const INT_PTR result =
            DialogBoxParamA(GetModuleHandleA(nullptr), "ConfigDialog", nullptr, ConfigDlgProc,
                            static_cast<LPARAM>(static_cast<std::uint16_t>(gState.hController)));
        EXPECT_TRUE(ran) << "the configuration dialog never ran";
        return result;
    }

    // Types `text` into one field and presses OK.
    void TypeAndAccept(int id, const std::string& text) {
        // OK ends the dialog with 1; Cancel and its equivalents end it with 0.
        EXPECT_EQ(Run([&](HWND d) {
                      headless::TypeText(d, id, text);
                      headless::PressEnter(d);
                  }),
                  1);
    }

    static std::string Shown(HWND dialog, int id) {
        return headless::TextOf(GetDlgItem(dialog, id));
    }
    // -1 means the list has no selection, as the unchosen-axis cases expect.
    static int Selected(HWND dialog, int id) {
        return headless::ListSelectionOf(GetDlgItem(dialog, id));
    }
    static UINT Check(HWND dialog, int id) { return headless::CheckOf(GetDlgItem(dialog, id)); }
};

TEST_F(ConfigDialogTest, OpensOnBothRecordsAndOkWritesThemBackRounded) {
    const AxisSettings x = gState.xAxis;
    const AxisSettings y = gState.yAxis;
    const INT_PTR result = Run([&](HWND d) {
        const std::vector<std::string> axes = {"Axis 1", "Axis 2", "Axis 3", "Axis 4"};
        const std::vector<std::string> displays = {"Position", "Prog. Vel.", "Follow Err."};
        EXPECT_EQ(headless::ListItemsOf(GetDlgItem(d, IDC_CFG_X_AXIS)), axes);
        EXPECT_EQ(headless::ListItemsOf(GetDlgItem(d, IDC_CFG_Y_AXIS)), axes);
        EXPECT_EQ(headless::ListItemsOf(GetDlgItem(d, IDC_CFG_X_DISPLAY)), displays);
        EXPECT_EQ(headless::ListItemsOf(GetDlgItem(d, IDC_CFG_Y_DISPLAY)), displays);
        EXPECT_EQ(Selected(d, IDC_CFG_X_AXIS), 0);
        EXPECT_EQ(Selected(d, IDC_CFG_Y_AXIS), 1);
        EXPECT_EQ(Selected(d, IDC_CFG_X_DISPLAY), 0);
        EXPECT_EQ(Selected(d, IDC_CFG_Y_DISPLAY), 2);
        EXPECT_EQ(Shown(d, IDC_CFG_X_FAST), "25001");
        EXPECT_EQ(Shown(d, IDC_CFG_X_SLOW), "150");
        EXPECT_EQ(Shown(d, IDC_CFG_X_MAX), "10000");
        EXPECT_EQ(Shown(d, IDC_CFG_X_MIN), "-10000");
        EXPECT_EQ(Shown(d, IDC_CFG_X_DEADBAND), "4294967295");
        EXPECT_EQ(Shown(d, IDC_CFG_X_ZERO), "32767");
        EXPECT_EQ(Check(d, IDC_CFG_X_FLIP), BST_UNCHECKED);
        EXPECT_EQ(Shown(d, IDC_CFG_Y_FAST), "500000");
        EXPECT_EQ(Shown(d, IDC_CFG_Y_SLOW), "25000");
        // Exactly halfway goes to the even whole number.
        EXPECT_EQ(Shown(d, IDC_CFG_Y_MAX), "2");
        EXPECT_EQ(Shown(d, IDC_CFG_Y_MIN), "-4");
        EXPECT_EQ(Shown(d, IDC_CFG_Y_DEADBAND), "2048");
        EXPECT_EQ(Shown(d, IDC_CFG_Y_ZERO), "-5");
        EXPECT_EQ(Check(d, IDC_CFG_Y_FLIP), BST_CHECKED);
        headless::PressEnter(d);
    });
    EXPECT_EQ(result, 1);
    // Opening the dialog asks the controller for its configuration first, with the handle as the
    // only argument; the axis count set on the fake is what fills the axis lists.
    ASSERT_FALSE(fake().Calls().empty());
    EXPECT_EQ(fake().Calls()[0].operation, "KtxGetConfiguration");
    EXPECT_EQ(fake().Calls()[0].args, (std::vector<double>{kHandle}));

    // Everything shown comes back, rounded; what the dialog does not show stays as it was.
    AxisSettings xAfter = x;
    // Only the values that were fractions change on OK, rounded as shown; every whole value is
    // written back as it was.
    xAfter.fastSpeed = 25001.0;
    xAfter.slowSpeed = 150.0;
    ExpectSame(gState.xAxis, xAfter);
    AxisSettings yAfter = y;
    yAfter.maxTravel = 2.0;
    yAfter.minTravel = -4.0;
    ExpectSame(gState.yAxis, yAfter);
}

TEST_F(ConfigDialogTest, NumbersAreShownWholeHoweverLong) {
    // The field shows every digit; what OK reads is its first 39 characters.
    gState.xAxis.fastSpeed = 1e50;
    gState.xAxis.slowSpeed = -1.7976931348623157e308;
    gState.xAxis.maxTravel = INFINITY;
    gState.xAxis.zero = INT32_MIN;
    EXPECT_EQ(Run([&](HWND d) {
                  EXPECT_EQ(Shown(d, IDC_CFG_X_FAST), WholeNumberText(1e50));
                  // 1e50 as a double prints whole as 51 digits; the most negative double prints as
                  // a minus sign and 309 digits, 310 characters.
                  EXPECT_EQ(Shown(d, IDC_CFG_X_FAST).size(), 51u);
                  EXPECT_EQ(Shown(d, IDC_CFG_X_SLOW).size(), 310u);
                  EXPECT_EQ(Shown(d, IDC_CFG_X_MAX), "inf");
                  EXPECT_EQ(Shown(d, IDC_CFG_X_ZERO), "-2147483648");
                  headless::PressEnter(d);
              }),
              1);
    // OK reads only the first 39 characters, so 1e50 comes back as its 39-digit prefix, about
    // 1e38, not as 1e50.
    EXPECT_EQ(gState.xAxis.fastSpeed, std::stod(WholeNumberText(1e50).substr(0, 39)));
    EXPECT_EQ(gState.xAxis.slowSpeed,
              std::stod(WholeNumberText(-1.7976931348623157e308).substr(0, 39)));
    // Infinity shows as "inf" and reads back as infinity, and INT32_MIN reads back exactly.
    EXPECT_EQ(gState.xAxis.maxTravel, INFINITY);
    EXPECT_EQ(gState.xAxis.zero, INT32_MIN);
}

// With no axis chosen, OK keeps the axis the record held: storing 0, no axis at all, would leave
// every later start with a record the controller refuses.
TEST_F(ConfigDialogTest, AListShowsNothingForAChoiceItDoesNotHoldAndOkKeepsTheAxisUnchosen) {
    // axisShown and displayShown are the expected list indices (-1 for none); axisStored and
    // displayStored are what OK leaves in the record.
    struct Case {
        std::int16_t axis, display;
        int axisShown, displayShown;
        std::int16_t axisStored, displayStored;
    };
    const Case cases[] = {
        {4, 2, 3, 2, 4, 2},      // the last entries
        {0, 3, -1, -1, 0, -1},   // below and above the lists
        {5, -1, -1, -1, 5, -1},  // an axis left from a larger controller
        {-32768, 32767, -1, -1, -32768, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("axis " + std::to_string(c.axis) + ", display " + std::to_string(c.display));
        gState.xAxis.axis = c.axis;
        gState.xAxis.display = c.display;
        EXPECT_EQ(Run([&](HWND d) {
                      EXPECT_EQ(Selected(d, IDC_CFG_X_AXIS), c.axisShown);
                      EXPECT_EQ(Selected(d, IDC_CFG_X_DISPLAY), c.displayShown);
                      if (c.axisShown < 0) {
                          EXPECT_EQ(Shown(d, IDC_CFG_X_AXIS), "");
                      }
                      headless::PressEnter(d);
                  }),
                  1);
        EXPECT_EQ(gState.xAxis.axis, c.axisStored);
        EXPECT_EQ(gState.xAxis.display, c.displayStored);
    }
}

// The controller's configuration could not be read (or it has no axes): nothing to choose from,
// and OK keeps both axes as they were.
TEST_F(ConfigDialogTest, WithNoAxesBothAxisListsAreEmptyAndOkKeepsTheAxes) {
    // No axes: the lists stay empty, yet OK keeps 3 and 4; without that rule both axes would be
    // overwritten.
    fake().SetAxisCount(0);
    gState.xAxis.axis = 3;
    gState.yAxis.axis = 4;
    EXPECT_EQ(Run([&](HWND d) {
                  EXPECT_TRUE(headless::ListItemsOf(GetDlgItem(d, IDC_CFG_X_AXIS)).empty());
                  EXPECT_TRUE(headless::ListItemsOf(GetDlgItem(d, IDC_CFG_Y_AXIS)).empty());
                  headless::PressEnter(d);
              }),
              1);
    EXPECT_EQ(gState.xAxis.axis, 3);
    EXPECT_EQ(gState.yAxis.axis, 4);
}

TEST_F(ConfigDialogTest, OkReadsEachFieldAsItsKindSays) {
    struct RealCase {
        const char* text;
        double value;
    };
    // A speed reads as much of a decimal number as the text starts with: leading spaces skipped,
    // trailing junk ignored, no number at all giving 0, overflow giving HUGE_VAL.
    const RealCase reals[] = {
        {"abc", 0.0},
        {"", 0.0},
        {"1.5", 1.5},
        {"  -2.5e3xyz", -2500.0},
        {"1,5", 1.0},  // the point is the separator
        {"1e400", HUGE_VAL},
        // 45 digits: only the first 39 count.
        {"123456789012345678901234567890123456789012345",
         123456789012345678901234567890123456789.0},
    };
    for (const RealCase& c : reals) {
        SCOPED_TRACE(std::string("speed \"") + c.text + "\"");
        TypeAndAccept(IDC_CFG_Y_SLOW, c.text);
        EXPECT_EQ(gState.yAxis.slowSpeed, c.value);
    }

    struct IntCase {
        const char* text;
        std::int32_t value;
    };
    // Unsigned decimals 0 to 4294967295, of which the low 16 bits; anything else reads 0.
    const IntCase deadBands[] = {
        {"2048", 2048},    {"40000", -25536}, {"65536", 0}, {"4294967295", -1}, {" 70000 ", 4464},
        {"4294967296", 0}, {"-1", 0},         {"12abc", 0}, {"abc", 0},         {"", 0},
    };
    for (const IntCase& c : deadBands) {
        SCOPED_TRACE(std::string("dead band \"") + c.text + "\"");
        // Resetting to 77 before each case shows that a 0 result was written by OK, not left over.
        gState.xAxis.deadBand = 77;
        TypeAndAccept(IDC_CFG_X_DEADBAND, c.text);
        EXPECT_EQ(gState.xAxis.deadBand, c.value);
    }
    // The zero reads as a signed 32-bit decimal: out-of-range text clamps to INT32_MAX or
    // INT32_MIN, trailing junk is dropped, and a leading space and a plus sign are accepted.
    const IntCase zeros[] = {
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
        {"-2147483648", INT32_MIN},
        {"32000xyz", 32000},
        {"abc", 0},
        {" +12", 12},
    };
    for (const IntCase& c : zeros) {
        SCOPED_TRACE(std::string("zero \"") + c.text + "\"");
        TypeAndAccept(IDC_CFG_Y_ZERO, c.text);
        EXPECT_EQ(gState.yAxis.zero, c.value);
    }
}

TEST_F(ConfigDialogTest, PointDecimalsReadTheSameUnderACommaLocale) {
    // Switches the C locale to one whose decimal separator is the comma for the rest of this test.
    const CommaLocale german;
    if (!german.InForce())
        GTEST_SKIP() << "no de_DE.UTF-8 locale, and localedef could not make one";
    EXPECT_EQ(Run([&](HWND d) {
                  // Showing is locale-proof too: 25000.6 still shows as "25001".
                  EXPECT_EQ(Shown(d, IDC_CFG_X_FAST), "25001");
                  headless::TypeText(d, IDC_CFG_X_FAST, "1.5");
                  headless::TypeText(d, IDC_CFG_X_SLOW, "2,5");
                  headless::PressEnter(d);
              }),
              1);
    EXPECT_EQ(gState.xAxis.fastSpeed, 1.5);
    // "2,5" reads only up to the comma, 2.0, just as under the default locale, so the point stays
    // the separator whatever the locale.
    EXPECT_EQ(gState.xAxis.slowSpeed, 2.0);
}

TEST_F(ConfigDialogTest, AFlipBoxTurnsOverOnEachClick) {
    EXPECT_EQ(Run([&](HWND d) {
                  headless::ClickControl(d, IDC_CFG_X_FLIP);
                  EXPECT_EQ(Check(d, IDC_CFG_X_FLIP), BST_CHECKED);
                  headless::ClickControl(d, IDC_CFG_X_FLIP);
                  EXPECT_EQ(Check(d, IDC_CFG_X_FLIP), BST_UNCHECKED);
                  headless::ClickControl(d, IDC_CFG_Y_FLIP);
                  // Y starts checked from its Flip of 1, so one click unchecks it.
                  EXPECT_EQ(Check(d, IDC_CFG_Y_FLIP), BST_UNCHECKED);
                  headless::PressEnter(d);
              }),
              1);
    EXPECT_EQ(gState.xAxis.flip, 0);
    EXPECT_EQ(gState.yAxis.flip, 0);

    // Any stored value but 0 shows checked, and OK stores it as 1.
    gState.xAxis.flip = 5;
    gState.yAxis.flip = -1;
    EXPECT_EQ(Run([&](HWND d) {
                  EXPECT_EQ(Check(d, IDC_CFG_X_FLIP), BST_CHECKED);
                  EXPECT_EQ(Check(d, IDC_CFG_Y_FLIP), BST_CHECKED);
                  headless::PressEnter(d);
              }),
              1);
    EXPECT_EQ(gState.xAxis.flip, 1);
    EXPECT_EQ(gState.yAxis.flip, 1);
}

TEST_F(ConfigDialogTest, CancelEscAndTheCloseBoxDiscardEveryEdit) {
    struct Way {
        const char* name;
        std::function<void(HWND)> close;
    };
    const Way ways[] = {
        {"Cancel", [](HWND d) { headless::ClickControl(d, IDCANCEL); }},
        {"Esc", [](HWND d) { headless::PressEscape(d); }},
        {"close box", [](HWND d) { headless::CloseBox(d); }},
    };
    const AxisSettings x = gState.xAxis;
    const AxisSettings y = gState.yAxis;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        EXPECT_EQ(
            Run([&](HWND d) {
                // Every kind of edit is made before closing: list choices, all twelve text fields
                // and both Flip boxes.
                headless::SelectListItem(d, IDC_CFG_X_AXIS, 3);
                headless::SelectListItem(d, IDC_CFG_Y_DISPLAY, 0);
                for (int id : {IDC_CFG_X_FAST, IDC_CFG_X_SLOW, IDC_CFG_X_MAX, IDC_CFG_X_MIN,
                               IDC_CFG_X_DEADBAND, IDC_CFG_X_ZERO, IDC_CFG_Y_FAST, IDC_CFG_Y_SLOW,
                               IDC_CFG_Y_MAX, IDC_CFG_Y_MIN, IDC_CFG_Y_DEADBAND, IDC_CFG_Y_ZERO}) {
                    headless::TypeText(d, id, "123");
                }
                headless::ClickControl(d, IDC_CFG_X_FLIP);
                headless::ClickControl(d, IDC_CFG_Y_FLIP);
                way.close(d);
            }),
            0);
        ExpectSame(gState.xAxis, x);
        ExpectSame(gState.yAxis, y);
    }
}

TEST_F(ConfigDialogTest, OnlyNotificationCodeZeroActs) {
    const AxisSettings x = gState.xAxis;
    std::vector<std::string> trace;
    headless::SetTrace([&](const std::string& line) { trace.push_back(line); });
    EXPECT_EQ(Run([&](HWND d) {
                  // Selection and text changes alone write nothing.
                  headless::SelectListItem(d, IDC_CFG_X_AXIS, 2);
                  headless::TypeText(d, IDC_CFG_X_FAST, "7");
                  // Builds WM_COMMAND by hand: the control identifier in the low word, the
                  // notification code in the high word, the control's window in lParam.
                  const auto send = [&](int id, WORD code) {
                      return headless::Deliver(d, WM_COMMAND, MAKELONG(static_cast<WORD>(id), code),
                                               reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
                  };
                  // A command with a non-zero notification code is still reported handled (TRUE)
                  // but does nothing: OK does not end the dialog, Flip does not toggle, Help asks
                  // for nothing.
                  EXPECT_EQ(send(IDOK, 1), TRUE);
                  EXPECT_EQ(send(IDCANCEL, EN_CHANGE), TRUE);
                  EXPECT_EQ(send(IDC_CFG_X_FLIP, 5), TRUE);
                  EXPECT_EQ(send(IDC_CFG_HELP, 0x8000), TRUE);
                  EXPECT_EQ(send(IDC_CFG_X_AXIS, 0), TRUE);  // no action of its own
                  // Other messages are left to the platform.
                  EXPECT_EQ(headless::Deliver(d, WM_CLOSE, 0, 0), FALSE);
                  EXPECT_EQ(headless::Deliver(d, WM_TIMER, 1, 0), FALSE);
                  // After all the notifications the dialog is still open and the record untouched,
                  // so Esc ends it with 0.
                  EXPECT_FALSE(headless::DialogEnded(d));
                  EXPECT_EQ(Check(d, IDC_CFG_X_FLIP), BST_UNCHECKED);
                  ExpectSame(gState.xAxis, x);
                  headless::PressEscape(d);
              }),
              0);
    headless::SetTrace(nullptr);
    // No line of the trace may show a help request, not even from the Help notification with code
    // 0x8000.
    for (const std::string& line : trace) {
        EXPECT_EQ(line.find("WinHelpA"), std::string::npos) << line;
    }
}

TEST_F(ConfigDialogTest, HelpAsksForTheJoystickSettingsAndLeavesTheDialogOpen) {
    std::vector<std::string> trace;
    headless::SetTrace([&](const std::string& line) { trace.push_back(line); });
    headless::SetHelpResult(FALSE);  // no help file: nothing is shown, the dialog stays
    EXPECT_EQ(Run([&](HWND d) {
                  headless::ClickControl(d, IDC_CFG_HELP);
                  EXPECT_FALSE(headless::DialogEnded(d));
                  headless::PressEscape(d);
              }),
              0);
    headless::SetTrace(nullptr);
    int asked = 0;
    for (const std::string& line : trace) {
        if (line.find("WinHelpA(") == std::string::npos) continue;
        ++asked;
        // The help request names the dialog window, the help file, HELP_KEY and the keyword; the
        // trace ends it with the call's result, here the FALSE set above.
        EXPECT_EQ(line,
                  "WinHelpA(ConfigDialog, \"brisko.hlp\", HELP_KEY, \"joystick settings\") = 0");
    }
    // One click asks exactly once, even though the help call fails.
    EXPECT_EQ(asked, 1);
}

// ---- The configuration command.

// The main window with start-up left out: only its commands reach the program's procedure.
INT_PTR CommandsOnly(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Returning TRUE without calling MainDlgProc skips the main window's start-up, so only
    // WM_COMMAND reaches the program.
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND) return MainDlgProc(window, message, wParam, lParam);
    return FALSE;
}

class ConfigureJoystickTest : public ConfigDialogTest {
  protected:
    void SetUp() override {
        ConfigDialogTest::SetUp();
        ASSERT_TRUE(PldInit());  // the main window's control classes
        // The settings path that the command writes is the test file kPath; snprintf keeps it
        // within the buffer.
        std::snprintf(gState.iniPath, sizeof gState.iniPath, "%s", kPath);
        // X range 32767 with dead band 2047, and Y range 32768 with Y's loaded dead band 2048,
        // both leave 30720 for the fast scale's divisor, range minus dead band.
        gState.xAxis.range = 32767;
        gState.yAxis.range = 32768;
        gState.xAxis.deadBand = 2047;
        // Neither scale is one the fast speeds give.
        gState.xScale = -1.0;
        gState.yScale = -1.0;
    }

    // The Joystick command chosen from the menu of the main window, with `act` answering the
    // configuration dialog (none: no dialog is expected to open). The labels are set to "?" first,
    // to see them set again.
    void Choose(const std::function<void(HWND)>& act) {
        bool ran = false;
        driver().ExpectDialog("MainDialog", [&](HWND main) {
            SetDlgItemTextA(main, IDC_X_LABEL, "?");
            SetDlgItemTextA(main, IDC_Y_LABEL, "?");
            bool answered = false;
            // Only with an `act` is a configuration dialog expected; with none, the command must
            // finish without one being answered.
            if (act) {
                driver().ExpectDialog("ConfigDialog", [&](HWND d) {
                    answered = true;
                    act(d);
                });
            }
            // The menu command runs inside the main dialog, so the labels and scales are read
            // before EndDialog closes it.
            headless::ChooseMenuItem(main, IDM_JOYSTICK);
            EXPECT_TRUE(answered || !act) << "the configuration dialog never ran";
            xLabel = headless::TextOf(GetDlgItem(main, IDC_X_LABEL));
            yLabel = headless::TextOf(GetDlgItem(main, IDC_Y_LABEL));
            ran = true;
            EndDialog(main, 0);
        });
        // CommandsOnly stands in for the main dialog procedure, so the outer call returns after
        // EndDialog(main, 0).
        DialogBoxParamA(GetModuleHandleA(nullptr), "MainDialog", nullptr, CommandsOnly, 0);
        EXPECT_TRUE(ran) << "the main window never ran";
    }

    std::string xLabel;
    std::string yLabel;
};

TEST_F(ConfigureJoystickTest, OkMarksCalibratedAndSetsLabelsAndFastScalesFromTheNewRecords) {
    // A section already in the file must survive: the check below requires the file still to start
    // with it.
    headless::SetFileText(kPath, "[X Axis]\nAxis=1\n");
    Choose([](HWND d) {
        headless::SelectListItem(d, IDC_CFG_X_DISPLAY, 1);
        headless::TypeText(d, IDC_CFG_X_FAST, "3000");
        headless::PressEnter(d);
    });
    EXPECT_TRUE(StoredCalibrated());
    // rfind at position 0 succeeds only when the file still begins with the original text.
    EXPECT_EQ(headless::FileText(kPath).rfind("[X Axis]\nAxis=1\n", 0), 0u) << "the rest kept";
    // The zero and range the mark stands for are in the file with it, not only at the close.
    for (const auto& [section, record] :
         {std::pair{"X Axis", &gState.xAxis}, std::pair{"Y Axis", &gState.yAxis}}) {
        // The written Zero and Range must be the records' own values as decimal text, read back
        // with GetPrivateProfileStringA.
        char text[40] = {};
        GetPrivateProfileStringA(section, "Zero", "", text, sizeof text, kPath);
        EXPECT_EQ(std::string(text), std::to_string(record->zero)) << section;
        GetPrivateProfileStringA(section, "Range", "", text, sizeof text, kPath);
        EXPECT_EQ(std::string(text), std::to_string(record->range)) << section;
    }
    // Display 1 gives the label "Vel", display 2 "Err", and display 0 "Pos", as the Cancel test
    // shows.
    EXPECT_EQ(xLabel, "Vel");
    EXPECT_EQ(yLabel, "Err");
    // The scale is the new fast speed over range minus dead band: 3000 / 30720 = 0.09765625 for X,
    // 500000 / 30720 for Y.
    EXPECT_EQ(gState.xScale, 3000.0 / (32767 - 2047));
    EXPECT_EQ(gState.yScale, 500000.0 / (32768 - 2048));
}

TEST_F(ConfigureJoystickTest, CancelWritesNothingButSetsLabelsAndFastScalesAgain) {
    const std::string before = "[General]\nCalibrated=0\n";
    headless::SetFileText(kPath, before);
    Choose([](HWND d) {
        headless::SelectListItem(d, IDC_CFG_X_DISPLAY, 1);
        headless::TypeText(d, IDC_CFG_X_FAST, "3000");
        headless::PressEscape(d);
    });
    // Cancel leaves the file byte for byte as it was, the Calibrated=0 line included.
    EXPECT_EQ(headless::FileText(kPath), before);
    EXPECT_EQ(xLabel, "Pos");
    EXPECT_EQ(yLabel, "Err");
    // Labels and scales are set again from the unchanged records: X fast speed 25000.6 over 30720.
    EXPECT_EQ(gState.xScale, 25000.6 / (32767 - 2047));
    EXPECT_EQ(gState.yScale, 500000.0 / (32768 - 2048));
}

TEST_F(ConfigureJoystickTest, ADialogThatCannotBeMadeAcceptsNothing) {
    headless::SetTemplateBroken("ConfigDialog", true);
    Choose(nullptr);
    // When the dialog cannot be created the file is never even made, yet the labels and scales
    // below are still set from the records.
    EXPECT_FALSE(headless::FileExists(kPath));
    EXPECT_EQ(xLabel, "Pos");
    EXPECT_EQ(gState.xScale, 25000.6 / (32767 - 2047));
}

TEST_F(ConfigureJoystickTest, TheHandleTravelsWidenedWithoutItsSign) {
    // -5 fits 16 bits signed; widened without its sign it becomes 65531.
    gState.hController = -5;
    std::vector<std::string> trace;
    headless::SetTrace([&](const std::string& line) { trace.push_back(line); });
    Choose([](HWND d) { headless::PressEscape(d); });
    headless::SetTrace(nullptr);
    // The trace shows the main window as owner and 65531 as the parameter DialogBoxParamA carries.
    EXPECT_NE(std::find(trace.begin(), trace.end(),
                        "DialogBoxParamA(\"ConfigDialog\", MainDialog, 65531) opens ConfigDialog"),
              trace.end());
    ASSERT_FALSE(fake().Calls().empty());
    // The dialog turns 65531 back into -5 before passing the handle to the controller.
    EXPECT_EQ(fake().Calls()[0].args, (std::vector<double>{-5}));
}

}  // namespace
