// The test driver of the headless backend: only what a test scripted is answered.
#include "tests/support/scripted_driver.h"

#include <gtest/gtest-spi.h>

#include "lib/plondu/plondu.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace {

INT_PTR QuietProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class ScriptedDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::Reset();
        PlonduLibrary()->Init();
        headless::SetDriver(&driver);
    }
    void TearDown() override { headless::Reset(); }
    ScriptedDriver driver;
};

TEST_F(ScriptedDriverTest, ScriptedBoxesAndDialogsAreAnsweredInOrder) {
    driver.ExpectBox("not found", IDRETRY);
    HWND seen = nullptr;
    driver.ExpectDialog("MainDialog", [&seen](HWND dialog) {
        seen = dialog;
        EndDialog(dialog, 7);
    });
    EXPECT_EQ(MessageBoxA(nullptr, "Joystick not found.", "Doz", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(DialogBoxParamA(nullptr, "MainDialog", nullptr, QuietProc, 0), 7);
    EXPECT_NE(seen, nullptr);
    driver.VerifyAllCame();
}

// Each of these fails the test with what was shown and what was awaited.
TEST_F(ScriptedDriverTest, AnythingNotScriptedFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        EXPECT_EQ(MessageBoxA(nullptr, "Surprise", "Doz", MB_OKCANCEL), IDCANCEL),
        "unexpected message box \"Surprise\", caption \"Doz\"");
    EXPECT_NONFATAL_FAILURE(DialogBoxParamA(nullptr, "MainDialog", nullptr, QuietProc, 0),
                            "unexpected dialog \"MainDialog\" (nothing was expected)");
    driver.ExpectBox("Other text", IDOK);
    EXPECT_NONFATAL_FAILURE(MessageBoxA(nullptr, "Surprise", "Doz", MB_OK),
                            "(expected message box with \"Other text\")");
    // A box that did not match is not taken for the expected one.
    EXPECT_NONFATAL_FAILURE(driver.VerifyAllCame(),
                            "message box with \"Other text\" was expected but never came");
}

}  // namespace
