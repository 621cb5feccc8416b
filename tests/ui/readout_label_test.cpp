#include "ui/readout_label.h"

#include <string>

#include "core/resource_ids.h"
#include "platform/messages.h"
#include "tests/ui/main_window_body.h"

namespace {

using ReadoutLabelTest = ProgramFixture;

TEST_F(ReadoutLabelTest, FollowsDisplayAndIgnoresUnknownValues) {
    // Steps on one label, each starting from what the previous one left.
    struct Step {
        std::int16_t display;
        const char* text;  // the label afterwards
        bool sent;         // whether a text was sent at all
    };
    const Step kSteps[] = {
        {3, "Pos", false},   // the template's text stays
        {1, "Vel", true},    //
        {2, "Err", true},    //
        {-1, "Err", false},  // unknown: whatever it showed before stays
        {3, "Err", false},   //
        {0, "Pos", true},    // from following error back to position
        {2, "Err", true},    //
        {32767, "Err", false},
    };
    InMainWindow(driver(), [&](HWND window) {
        HWND label = GetDlgItem(window, IDC_X_LABEL);
        ASSERT_NE(label, nullptr);
        ASSERT_EQ(headless::TextOf(label), "Pos");
        AxisSettings axis{};
        for (const Step& step : kSteps) {
            int setTexts = 0;
            headless::SetTrace([&](const std::string& line) {
                if (line.find("WM_SETTEXT") != std::string::npos) ++setTexts;
            });
            axis.display = step.display;
            UpdateReadoutLabel(label, axis);
            headless::SetTrace(nullptr);
            EXPECT_EQ(headless::TextOf(label), step.text) << "display " << step.display;
            EXPECT_EQ(setTexts, step.sent ? 1 : 0) << "display " << step.display;
        }
        // The other axis's label is its own.
        EXPECT_EQ(headless::TextOf(GetDlgItem(window, IDC_Y_LABEL)), "Pos");
    });
}

}  // namespace
