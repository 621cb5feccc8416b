// How a readout fits its text: whole at the window's font, whole at a smaller size, or cut with a
// visible mark at the floor size; never cut without one.
#include "lib/plondu/readout_fit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/plondu/plondu.h"
#include "platform/headless/headless.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "platform/window_class.h"

namespace {

constexpr int kWindowHeight = 13;

// A model font: each character half as wide as the font is high (the window's font: 13 px).
TextExtent Model(int height, std::string_view text) {
    const int h = height == 0 ? kWindowHeight : height;
    return {static_cast<int>(text.size()) * ((h + 1) / 2), h};
}

// "%.0f" of the most negative double: 310 characters, the longest text a tick can write.
std::string Lowest() {
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", -1.7976931348623157e308);
    return text;
}

struct Case {
    const char* name;
    std::string text;
    int width;
    int height;         // expected font height, 0 for the window's own
    const char* shown;  // expected text, or nullptr for "a beginning and the mark"
};

class FitTest : public ::testing::TestWithParam<Case> {};

TEST_P(FitTest, ShowsTheWholeTextOrMarksTheCut) {
    const Case& c = GetParam();
    const ReadoutFit fit = FitReadoutText(c.text, c.width, Model);
    EXPECT_EQ(fit.fontHeight, c.height);
    if (c.shown != nullptr) {
        EXPECT_EQ(fit.shown, c.shown);
        return;
    }
    // Cut: the longest beginning that fits at the floor, followed by the mark.
    ASSERT_GT(fit.shown.size(), kReadoutEllipsis.size());
    const std::string kept = fit.shown.substr(0, fit.shown.size() - kReadoutEllipsis.size());
    EXPECT_EQ(fit.shown.substr(kept.size()), kReadoutEllipsis);
    EXPECT_EQ(c.text.substr(0, kept.size()), kept);
    EXPECT_LE(Model(kReadoutFloorHeight, fit.shown).width, c.width);
    EXPECT_GT(Model(kReadoutFloorHeight,
                    c.text.substr(0, kept.size() + 1) + std::string(kReadoutEllipsis))
                  .width,
              c.width);
}

// 7 px per character at the window's font; 4 px at the floor of 8 px.
INSTANTIATE_TEST_SUITE_P(
    Readout, FitTest,
    ::testing::Values(Case{"Empty", "", 75, 0, ""},
                      Case{"FitsAtTheWindowFont", "-3075", 75, 0, "-3075"},
                      Case{"FitsExactly", "1234567890", 70, 0, "1234567890"},
                      Case{"ShrinksToTheLargestSizeThatFits", "-1234567890123", 75, 10,
                           "-1234567890123"},
                      Case{"ShrinksToTheFloor", "12345678901234567", 68, 8, "12345678901234567"},
                      Case{"LongestPercentZeroFOfADoubleIsCutVisibly", Lowest(), 75, 8, nullptr},
                      Case{"OneCharacterTooManyForTheFloor", "123456789012345678", 68, 8, nullptr},
                      Case{"NarrowerThanTheMarkStillShowsIt", "123456", 5, 8, "..."}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// The readout control itself, on the headless backend's model font: what its paint draws.
class ReadoutPaintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::Reset();
        ASSERT_TRUE(PlonduLibrary()->Init());
        headless::SetTrace([this](const std::string& line) { lines_.push_back(line); });
        // 80 px wide: 75 px for the text, inside the margins.
        readout_ = CreateWindowExA(0, PLONDU_READOUT_CLASS, nullptr, WS_CHILD | WS_VISIBLE, 0, 0,
                                   80, 19, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(readout_, nullptr);
    }
    void TearDown() override { headless::Reset(); }

    // The text the paint after setting `text` draws.
    std::string Drawn(const std::string& text) {
        SetWindowTextA(readout_, text.c_str());
        lines_.clear();
        // The paint called straight, so that the trace shows the control's own drawing.
        WNDCLASSA readoutClass{};
        if (!GetClassInfoA(GetModuleHandleA(nullptr), PLONDU_READOUT_CLASS, &readoutClass))
            return {};
        readoutClass.lpfnWndProc(readout_, WM_PAINT, 0, 0);
        std::string drawn;
        for (const std::string& line : lines_) {
            if (line.rfind("DrawTextA(", 0) == 0) drawn = line;
        }
        return drawn;
    }

    HWND readout_ = nullptr;
    std::vector<std::string> lines_;
};

TEST_F(ReadoutPaintTest, DrawsShortTextWholeAndTheLongestWithTheMark) {
    EXPECT_EQ(Drawn("-3075"), "DrawTextA(" + headless::Quote("-3075") + ")");
    const std::string lowest = Lowest();
    const std::string shown = lowest.substr(0, 15) + std::string(kReadoutEllipsis);
    EXPECT_EQ(Drawn(lowest), "DrawTextA(" + headless::Quote(shown.c_str()) + ")");
}

}  // namespace
