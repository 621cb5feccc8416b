// The cursor operations on the headless backend: the standard cursors load, SetCursor answers the
// cursor it replaces, and each call is traced by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cursor.h"
#include "platform/headless/headless.h"

namespace {

class HeadlessCursorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::Reset();
        headless::SetTrace([this](const std::string& line) { trace.push_back(line); });
    }
    void TearDown() override { headless::Reset(); }
    std::vector<std::string> trace;
};

TEST_F(HeadlessCursorTest, WaitCursorShowsUntilTheKeptOneIsPutBack) {
    EXPECT_EQ(headless::ShownCursor(), "IDC_ARROW");
    const HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    ASSERT_NE(wait, nullptr);
    const HCURSOR kept = SetCursor(wait);
    EXPECT_EQ(kept, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(headless::ShownCursor(), "IDC_WAIT");
    EXPECT_EQ(SetCursor(kept), wait);
    EXPECT_EQ(headless::ShownCursor(), "IDC_ARROW");
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "LoadCursorA(NULL, IDC_WAIT) = IDC_WAIT",
                         "SetCursor(IDC_WAIT) = IDC_ARROW",
                         "LoadCursorA(NULL, IDC_ARROW) = IDC_ARROW",
                         "SetCursor(IDC_ARROW) = IDC_WAIT",
                     }));
}

TEST_F(HeadlessCursorTest, OnlyTheStandardCursorsLoadAndShow) {
    static char instance;
    EXPECT_EQ(LoadCursorA(reinterpret_cast<HINSTANCE>(&instance), IDC_WAIT), nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(32513)), nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, "Hand"), nullptr);
    // A handle that is no cursor changes nothing; none at all hides the cursor.
    EXPECT_EQ(SetCursor(reinterpret_cast<HCURSOR>(&instance)), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(headless::ShownCursor(), "IDC_ARROW");
    EXPECT_EQ(SetCursor(nullptr), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(headless::ShownCursor(), "NULL");
    // A reset shows the arrow again.
    headless::Reset();
    EXPECT_EQ(headless::ShownCursor(), "IDC_ARROW");
}

}  // namespace
