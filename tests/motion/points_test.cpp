#include "motion/points.h"

#include "core/resource_ids.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "tests/ui/main_window_body.h"

namespace {

// The six buttons in the order Learn, Forget, Clear, Rewind, Stop, Run.
constexpr int kButtons[] = {IDC_LEARN, IDC_FORGET, IDC_CLEAR, IDC_REWIND, IDC_STOP, IDC_RUN};

struct EnableCase {
    int running;
    std::uint32_t index, total;
    bool enabled[6];
};

class PointButtonsTest : public ProgramFixture {};

TEST_F(PointButtonsTest, EnableTable) {
    constexpr std::uint32_t kTop = 4294967295u;
    const EnableCase kCases[] = {
        // Running: only Stop, whatever the index and total.
        {1, 0, 0, {false, false, false, false, true, false}},
        {1, 2, 5, {false, false, false, false, true, false}},
        {7, 9, 3, {false, false, false, false, true, false}},
        // Idle.
        {0, 0, 0, {true, false, false, false, false, false}},
        {0, 0, 3, {true, false, true, false, false, true}},
        {0, 3, 3, {true, true, true, true, false, false}},
        {0, 2, 3, {true, true, true, true, false, true}},
        {0, 5, 3, {true, true, true, true, false, false}},
        {0, 1, 0, {true, true, false, true, false, false}},
        // Unsigned comparisons at the top of the range.
        {0, kTop - 1, kTop, {true, true, true, true, false, true}},
        {0, kTop, kTop, {true, true, true, true, false, false}},
    };
    bool ran = false;
    InMainWindow(driver(), [&](HWND window) {
        for (const EnableCase& c : kCases) {
            // Each button starts in the opposite of the state it should get, so a button the
            // routine leaves alone shows.
            for (int b = 0; b < 6; ++b)
                EnableWindow(GetDlgItem(window, kButtons[b]), !c.enabled[b]);
            UpdatePointButtons(window, c.running, c.index, c.total);
            for (int b = 0; b < 6; ++b) {
                EXPECT_EQ(headless::EnabledOf(GetDlgItem(window, kButtons[b])), c.enabled[b])
                    << "button " << kButtons[b] << ", running " << c.running << ", index "
                    << c.index << ", total " << c.total;
            }
            EXPECT_TRUE(headless::EnabledOf(GetDlgItem(window, IDC_INDEX)));
        }
        ran = true;
    });
    EXPECT_TRUE(ran);
}

}  // namespace
