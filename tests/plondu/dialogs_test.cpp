// The dialog library's dialogs on the headless backend, answered as an operator would, with the
// recording fake bound: what they show comes from the bound motion library, and what the axis
// setup applies goes back through it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/plondu/dialog_ids.h"
#include "platform/window.h"
#include "tests/support/program_fixture.h"

namespace {

constexpr std::int16_t kHandle = 3;  // controller 2 to the fake

// The fixture's fake() is the recording motion library and driver() answers dialogs and message
// boxes as they open; the helpers below read the fake's record and a dialog's texts.
class PlonduDialogsTest : public ProgramFixture {
  protected:
    // Collects the argument lists of every recorded call to one operation, in call order, so a
    // test checks both the count and the arguments; {3, 2} is handle 3, axis 2.
    static std::vector<std::vector<double>> CallsOf(const std::string& operation) {
        std::vector<std::vector<double>> found;
        for (const auto& call : fake().Calls()) {
            if (call.operation == operation) found.push_back(call.args);
        }
        return found;
    }
    static std::string Text(HWND dialog, int id) {
        return headless::TextOf(GetDlgItem(dialog, id));
    }
    // Byte-for-byte comparison: any changed field, even one the test never names, makes it false.
    static bool Same(const KtxAxisParameters& a, const KtxAxisParameters& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
    // Zero-initialised, so every field not set here is zero; each controller has two axes, which
    // the selection list shows as "2 axes".
    static KtxControllerInfo Controller(std::int16_t number, const char* model) {
        KtxControllerInfo info{};
        info.number = number;
        info.axisCount = 2;
        std::strcpy(info.model, model);
        return info;
    }
};

TEST_F(PlonduDialogsTest, AboutBoxShowsTheNameTheVersionAndTheControllerLine) {
    driver().ExpectDialog(PLD_ABOUT_TEMPLATE, [](HWND dialog) {
        EXPECT_EQ(headless::TextOf(dialog), "About Doz");
        EXPECT_EQ(Text(dialog, PLD_ABOUT_NAME), "Doz");
        EXPECT_EQ(Text(dialog, PLD_ABOUT_VERSION), "Version " DOZ_VERSION);
        EXPECT_NE(Text(dialog, PLD_ABOUT_CONTROLLER).find("simulated"), std::string::npos);
        headless::ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(PldAboutBox(nullptr, "Doz", 0), IDOK);
}

// Acceleration 0.1 is never typed over, so the text the dialog shows for it must read back to
// exactly the same double for Same to pass.
TEST_F(PlonduDialogsTest, AxisSetupShowsTheAxisAndOkAppliesTheEditsThroughTheBoundLibrary) {
    KtxAxisParameters original = fake().AxisParameters(2);
    original.acceleration = 0.1;  // shown and read back exactly, as every untouched field
    original.settleWindow = 1e-300;
    fake().SetAxisParameters(2, original);
    fake().ClearCalls();
    driver().ExpectDialog(PLD_AXIS_SETUP_TEMPLATE, [](HWND dialog) {
        EXPECT_EQ(headless::TextOf(dialog), "Axis 2 Setup");
        EXPECT_EQ(Text(dialog, PLD_SETUP_ACCELERATION), "0.1");
        // Blanks around a number are accepted: " 1234.5 " applies as 1234.5.
        headless::TypeText(dialog, PLD_SETUP_MAX_VELOCITY, " 1234.5 ");
        // -1e15 is the low end of the soft-limit range named in the refusal cases below, so it is
        // accepted.
        headless::TypeText(dialog, PLD_SETUP_SOFT_LIMIT_LOW, "-1e15");
        // A long text is read whole.
        headless::TypeText(dialog, PLD_SETUP_SETTLE_WINDOW, std::string(300, '0') + "2.5");
        EXPECT_TRUE(CallsOf("KtxSetAxisParameters").empty());  // nothing before OK
        headless::ClickControl(dialog, IDOK);
    });
    // Returns IDOK once the set has gone through.
    EXPECT_EQ(PldAxisSetupDialog(nullptr, kHandle, 2, 0, 0), IDOK);

    // One read to fill the dialog and one write on OK, both for handle 3 and axis 2.
    EXPECT_EQ(CallsOf("KtxGetAxisParameters"), (std::vector<std::vector<double>>{{3, 2}}));
    EXPECT_EQ(CallsOf("KtxSetAxisParameters"), (std::vector<std::vector<double>>{{3, 2}}));
    // Only the three typed fields may differ from the original; 300 leading zeros before 2.5 still
    // read as 2.5.
    KtxAxisParameters expected = original;
    expected.maxVelocity = 1234.5;
    expected.softLimitLow = -1e15;
    expected.settleWindow = 2.5;
    EXPECT_TRUE(Same(fake().AxisParameters(2), expected));
}

// Each way of leaving without OK returns IDCANCEL, even after a field was edited, and sends no set
// to the library.
TEST_F(PlonduDialogsTest, CancelEscAndTheCloseBoxApplyNothing) {
    const KtxAxisParameters original = fake().AxisParameters(1);
    // Plain function pointers suffice because these lambdas capture nothing.
    const std::vector<void (*)(HWND)> ways = {
        [](HWND d) { headless::ClickControl(d, IDCANCEL); },
        [](HWND d) { headless::PressEscape(d); },
        [](HWND d) { headless::CloseBox(d); },
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        fake().ClearCalls();
        // The callback runs inside PldAxisSetupDialog below, while the captured i still holds this
        // round's value.
        driver().ExpectDialog(PLD_AXIS_SETUP_TEMPLATE, [&](HWND dialog) {
            headless::TypeText(dialog, PLD_SETUP_DECELERATION, "77");
            ways[i](dialog);
        });
        EXPECT_EQ(PldAxisSetupDialog(nullptr, kHandle, 1, 0, 0), IDCANCEL) << i;
        EXPECT_TRUE(CallsOf("KtxSetAxisParameters").empty()) << i;
        EXPECT_TRUE(Same(fake().AxisParameters(1), original)) << i;
    }
}

// Each case types one bad value and presses OK; a message box naming the field must appear, the
// dialog must stay open, and Escape then ends it with IDCANCEL.
TEST_F(PlonduDialogsTest, ARefusedValueNamesItsFieldKeepsTheDialogOpenAndAppliesNothing) {
    struct Case {
        int field;
        const char* text;
        const char* message;
    };
    // One value per kind of refusal: not a number, zero where only values above 0 pass, empty,
    // overflowing a double, below zero, one past the range end, nan, a low limit in range yet not
    // below the high one, over 1000 ms, and a number followed by text.
    const Case cases[] = {
        {PLD_SETUP_MAX_VELOCITY, "fast",
         "Maximum velocity must be a number above 0 and at most 1000000000000000 (counts/min)."},
        {PLD_SETUP_MAX_VELOCITY, "0", "Maximum velocity must be a number above 0"},
        {PLD_SETUP_ACCELERATION, "", "Acceleration must be a number above 0"},
        {PLD_SETUP_DECELERATION, "1e400", "Deceleration must be a number above 0"},
        {PLD_SETUP_FOLLOWING_ERROR_LIMIT, "-0.5",
         "Following-error limit must be a number from 0 to 1000000000000000 (counts)."},
        {PLD_SETUP_SOFT_LIMIT_HIGH, "1000000000000001",
         "Soft limit high must be a number from "
         "-1000000000000000 to 1000000000000000"},
        {PLD_SETUP_SOFT_LIMIT_LOW, "nan", "Soft limit low must be a number from"},
        {PLD_SETUP_SOFT_LIMIT_LOW, "1e15", "Soft limit low must be below Soft limit high."},
        {PLD_SETUP_SERVO_LAG, "1000.5", "Servo lag must be a number from 0 to 1000 (ms)."},
        {PLD_SETUP_SETTLE_WINDOW, "3 counts", "Settle window must be a number from 0"},
    };
    const KtxAxisParameters original = fake().AxisParameters(2);
    for (const Case& c : cases) {
        fake().ClearCalls();
        driver().ExpectDialog(PLD_AXIS_SETUP_TEMPLATE, [&](HWND dialog) {
            headless::TypeText(dialog, c.field, c.text);
            headless::ClickControl(dialog, IDOK);
            // After the refusal the dialog is neither destroyed nor ended, so Escape can still
            // close it.
            EXPECT_TRUE(headless::IsAlive(dialog) && !headless::DialogEnded(dialog)) << c.text;
            headless::PressEscape(dialog);
        });
        driver().ExpectBox(c.message, IDOK);
        EXPECT_EQ(PldAxisSetupDialog(nullptr, kHandle, 2, 0, 0), IDCANCEL) << c.text;
        EXPECT_TRUE(CallsOf("KtxSetAxisParameters").empty()) << c.text;
        EXPECT_TRUE(Same(fake().AxisParameters(2), original)) << c.text;
        // Both the dialog and the box must have come in this round before the next case registers
        // its own.
        driver().VerifyAllCame();
    }
}

TEST_F(PlonduDialogsTest, TheLibrarysOwnRefusalsEndTheSetupWithTheirCode) {
    // An axis that cannot be read opens no dialog (an unexpected one would fail the test).
    fake().SetResult("KtxGetAxisParameters", KTX_ERR_BAD_AXIS);
    // The forced failure means no dialog is expected, so the call must return the code before
    // opening one.
    EXPECT_EQ(PldAxisSetupDialog(nullptr, kHandle, 9, 0, 0), KTX_ERR_BAD_AXIS);

    // A set the controller refuses ends the dialog with the refusal.
    fake().SetResult("KtxGetAxisParameters", 0);
    // The get is set back to success so the dialog opens; only the set fails.
    fake().SetResult("KtxSetAxisParameters", KTX_ERR_NO_RESPONSE);
    driver().ExpectDialog(PLD_AXIS_SETUP_TEMPLATE,
                          [](HWND dialog) { headless::ClickControl(dialog, IDOK); });
    // OK without edits still calls the set, and its KTX_ERR_NO_RESPONSE becomes the dialog's
    // result.
    EXPECT_EQ(PldAxisSetupDialog(nullptr, kHandle, 1, 0, 0), KTX_ERR_NO_RESPONSE);
}

// The second listed controller is the one shown, because handle 3 is controller 2 to the fake.
TEST_F(PlonduDialogsTest, ControllerInfoShowsTheModelTheCountsAndEachAxisFromTheBoundLibrary) {
    fake().SetControllers({Controller(0, "Bench servo"), Controller(2, "Bench rig")});
    fake().SetAxisCount(2);
    fake().SetCondition(1, KTX_COND_ENABLED, true);
    fake().SetCondition(1, KTX_COND_JOG_MODE, true);
    fake().SetCondition(2, KTX_COND_POINT_MODE, true);
    fake().SetCondition(2, KTX_COND_ALERT, true);
    fake().SetPosition(1, 362397.1288127931);  // rounded for a person, with its unit
    fake().SetPosition(2, -42);
    fake().ClearCalls();
    driver().ExpectDialog(PLD_CONTROLLER_INFO_TEMPLATE, [](HWND dialog) {
        EXPECT_EQ(Text(dialog, PLD_INFO_MODEL), "Bench rig");
        EXPECT_EQ(Text(dialog, PLD_INFO_NUMBER), "2");
        EXPECT_EQ(Text(dialog, PLD_INFO_AXES), "2");
        // Axis 1 enabled and in jog mode; axis 2 not enabled, with the alert after "off", in point
        // mode. The position is rounded to three decimals with its unit, while -42 shows without
        // decimals; row 3 lies past the axis count, so every cell is empty.
        const std::vector<std::vector<std::string>> rows = {
            {"1", "on", "jog", "362397.129 counts"},
            {"2", "off, alert", "point", "-42 counts"},
            {"", "", "", ""}};
        for (int axis = 1; axis <= 3; ++axis) {
            for (int column = 0; column < 4; ++column) {
                EXPECT_EQ(
                    Text(dialog, PldInfoCell(axis, column)),
                    rows[static_cast<std::size_t>(axis - 1)][static_cast<std::size_t>(column)])
                    << "axis " << axis << " column " << column;
            }
        }
        headless::ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(PldControllerInfoDialog(nullptr, kHandle, 0, 0), IDOK);
    // Positions are read once per axis, only for the two axes the count gives.
    EXPECT_EQ(CallsOf("KtxGetPosition"), (std::vector<std::vector<double>>{{3, 1}, {3, 2}}));

    // A handle the library does not know opens nothing.
    fake().SetResult("KtxControllerNumber", KTX_ERR_BAD_HANDLE);
    // A failing KtxControllerNumber makes the dialog return that code without opening.
    EXPECT_EQ(PldControllerInfoDialog(nullptr, kHandle, 0, 0), KTX_ERR_BAD_HANDLE);
}

TEST_F(PlonduDialogsTest, SelectionListsTheControllersWithTheCurrentOneSelected) {
    fake().SetControllers({Controller(0, "A"), Controller(5, "B"), Controller(9, "C")});
    struct Case {
        std::int16_t current;
        int selected;  // what the list shows selected when it opens
        int choose;    // -1: keep it
        bool ok;
        std::int16_t result;
    };
    // Current 5 is list index 1, and choosing index 2 returns 9; current -1 or the unknown 7
    // selects the first entry and returns 0; Cancel returns -1 whatever was chosen.
    const Case cases[] = {
        {5, 1, -1, true, 5}, {5, 1, 2, true, 9},   {-1, 0, -1, true, 0},
        {7, 0, -1, true, 0}, {5, 1, 2, false, -1},
    };
    for (const Case& c : cases) {
        driver().ExpectDialog(PLD_SELECT_TEMPLATE, [&](HWND dialog) {
            HWND list = GetDlgItem(dialog, PLD_SELECT_LIST);
            // Each item shows the controller's number, its model and its axis count.
            EXPECT_EQ(headless::ListItemsOf(list),
                      (std::vector<std::string>{"0: A, 2 axes", "5: B, 2 axes", "9: C, 2 axes"}));
            EXPECT_EQ(headless::ListSelectionOf(list), c.selected) << c.current;
            if (c.choose >= 0) headless::SelectListItem(dialog, PLD_SELECT_LIST, c.choose);
            headless::ClickControl(dialog, c.ok ? IDOK : IDCANCEL);
        });
        EXPECT_EQ(PldSelectController(nullptr, c.current, 0, 0), c.result) << c.current;
    }
}

// With no controllers, OK shows the box and leaves the dialog open; only the close box ends it,
// returning -1.
TEST_F(PlonduDialogsTest, SelectionWithNothingInstalledSaysSoAndStaysOpen) {
    fake().SetControllers({});
    driver().ExpectDialog(PLD_SELECT_TEMPLATE, [](HWND dialog) {
        headless::ClickControl(dialog, IDOK);
        EXPECT_FALSE(headless::DialogEnded(dialog));
        headless::CloseBox(dialog);
    });
    driver().ExpectBox("No controller is installed.", IDOK);
    EXPECT_EQ(PldSelectController(nullptr, 0, 0, 0), -1);
}

}  // namespace
