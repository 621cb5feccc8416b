#include "motion/status_tick.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/resource_ids.h"
#include "motion/points.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "platform/window_class.h"
#include "tests/ui/main_window_body.h"
#include "ui/plot_window.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct TravelCase {
    double minTravel, maxTravel, position;
    std::int32_t perMille;
};

// Whatever the settings file or the library hands over, the fraction is defined (the sanitizer
// build runs these).
TEST(PerMilleOfTravel, TruncatesInTheStatedOrderAndNeverLeavesTheRange) {
    const TravelCase kCases[] = {
        {-10000, 10000, -10000, 0},
        {-10000, 10000, 0, 500},
        {-10000, 10000, 10000, 1000},
        {-10000, 10000, 12000, 1100},
        {-10000, 10000, 9992, 999},       // 999.6
        {-10000, 10000, -10008, 0},       // -0.4
        {-10000, 10000, -10028, -1},      // -1.4
        {5459.1, 12773.1, 10578.9, 700},  // the product first would give 699
        // Limits the wrong way round mirror the plot.
        {10000, -10000, 10000, 0},
        {10000, -10000, -5000, 750},
        // Equal limits: on them 0, above the largest fraction, below the smallest.
        {5, 5, 5, 0},
        {5, 5, 5.5, kMax},
        {5, 5, 4.5, kMin},
        // Beyond the 32-bit range, and at its ends.
        {0, 1000, 2147483647.0, kMax},
        {0, 1000, 2147483648.0, kMax},
        {0, 1000, -2147483648.0, kMin},
        {0, 1000, -2147483649.0, kMin},
        {0, 1, 1e300, kMax},
        {0, 1, -1e300, kMin},
        {-1e308, 1e308, 1e308, 0},  // the span overflows to infinity and the quotient is NaN
        // Not numbers, from a settings file or a library.
        {0, 1000, kNaN, 0},
        {kNaN, 1000, 5, 0},
        {0, kNaN, 5, 0},
        {0, 1000, kInf, kMax},
        {0, 1000, -kInf, kMin},
        {-kInf, kInf, 5, 0},
        {0, kInf, 5, 0},
    };
    for (const TravelCase& c : kCases) {
        AxisSettings record{};
        record.minTravel = c.minTravel;
        record.maxTravel = c.maxTravel;
        record.position = c.position;
        EXPECT_EQ(PerMilleOfTravel(record), c.perMille)
            << "travel " << c.minTravel << " to " << c.maxTravel << ", position " << c.position;
    }
}

TEST(ReadoutText, IsTheWholeNumberHalvesToEven) {
    const std::pair<double, std::string> kCases[] = {
        {0.0, "0"},    {0.5, "0"},       {1.5, "2"},      {2.5, "2"},
        {-2.5, "-2"},  {1234.4, "1234"}, {-0.4, "-0"},    {1e20, "100000000000000000000"},
        {kNaN, "nan"}, {kInf, "inf"},    {-kInf, "-inf"},
    };
    for (const auto& [value, text] : kCases) EXPECT_EQ(ReadoutText(value), text) << value;
    // The largest value keeps every one of its 309 digits.
    const std::string largest = ReadoutText(std::numeric_limits<double>::max());
    EXPECT_EQ(largest.size(), 309u);
    EXPECT_EQ(largest.substr(0, 6), "179769");
    EXPECT_EQ(ReadoutText(-std::numeric_limits<double>::max()).size(), 310u);
    // Ties and near-ties at the edge of a double's precision, tiny and huge values: as printf's
    // "%.0f" writes them.
    const double kEdges[] = {0.49999999999999994,
                             4503599627370495.5,
                             4503599627370496.5,
                             9007199254740993.0,
                             -1e-310,
                             5e-324,
                             1e22,
                             123456789012345678e10,
                             -0.5};
    for (const double value : kEdges) {
        char expected[400];
        std::snprintf(expected, sizeof expected, "%.0f", value);
        EXPECT_EQ(ReadoutText(value), expected) << value;
    }
    // A NaN keeps its sign, as glibc's printf shows it (Windows' runtime drops it).
    EXPECT_EQ(ReadoutText(-std::nan("")), "-nan");
    EXPECT_EQ(ReadoutText(std::nan("")), "nan");
}

class StatusTickTest : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        gState.hController = 1;
        gState.xAxis.axis = 1;
        gState.yAxis.axis = 2;
        for (AxisSettings* a : {&gState.xAxis, &gState.yAxis}) {
            a->minTravel = -10000.0;
            a->maxTravel = 10000.0;
        }
    }
};

// A library whose position read fails without writing its value, as the simulator's does.
std::int16_t PositionReadThatWritesNothing(std::int16_t, std::int16_t, double*) {
    return KTX_ERR_NO_RESPONSE;
}

TEST_F(StatusTickTest, AFailedReadThatWritesNothingKeepsTheLastPositionOnShow) {
    KtxApi failing = *fake().Table();
    failing.GetPosition = PositionReadThatWritesNothing;
    BindMotionLibrary(&failing);
    fake().SetVelocity(1, 321.0);
    bool ran = false;
    InMainWindow(driver(), [&](HWND window) {
        HWND readout = GetDlgItem(window, IDC_X_READOUT);
        gState.xAxis.position = 4321.6;
        UpdateReadout(readout, gState.xAxis, gState.hController);
        EXPECT_EQ(gState.xAxis.position, 4321.6);
        EXPECT_EQ(headless::TextOf(readout), "4322");
        // The second read works: the velocity shows, the position stays the last one read.
        gState.xAxis.display = 1;
        UpdateReadout(readout, gState.xAxis, gState.hController);
        EXPECT_EQ(headless::TextOf(readout), "321");
        EXPECT_EQ(gState.xAxis.position, 4321.6);
        ran = true;
    });
    EXPECT_TRUE(ran);
    BindMotionLibrary(fake().Table());
}

// The whole chain on the headless backend: the tick moves the plot's marker with the axes.
TEST_F(StatusTickTest, ThePlotsMarkerFollowsThePositions) {
    bool ran = false;
    InMainWindow(driver(), [&](HWND window) {
        ASSERT_NE(gState.hPlotWnd = CreatePlotWindow(window), nullptr);
        HWND plot = gState.hPlotWnd;
        const RECT r = headless::RectOf(plot);
        const int width = r.right - r.left, height = r.bottom - r.top;
        struct Step {
            double x, y;
        };
        for (const Step s : {Step{-10000, -10000}, Step{0, 0}, Step{10000, 10000},
                             Step{5000, -5000}, Step{30000, -30000}}) {
            fake().SetPosition(1, s.x);
            fake().SetPosition(2, s.y);
            PollTick(window);
            headless::PaintPending();
            const PlotPixel expected = PerMilleToPixel(
                width, height, PerMilleOfTravel(gState.xAxis), PerMilleOfTravel(gState.yAxis));
            EXPECT_EQ(GetWindowLongA(plot, kDrawnXOffset), expected.x) << s.x;
            EXPECT_EQ(GetWindowLongA(plot, kDrawnYOffset), expected.y) << s.y;
        }
        // The last step lies beyond both ends: the marker is pinned to the corner.
        EXPECT_EQ(GetWindowLongA(plot, kDrawnXOffset), width);
        EXPECT_EQ(GetWindowLongA(plot, kDrawnYOffset), height);
        ran = true;
    });
    EXPECT_TRUE(ran);
}

// A decode that fails answers a negative code: it must not read as "alert", "on" or "at target".
TEST_F(StatusTickTest, AFailedDecodeHoldsNoCondition) {
    for (std::int16_t axis : {std::int16_t{1}, std::int16_t{2}}) {
        fake().SetCondition(axis, COND_ENABLED, true);
        fake().SetCondition(axis, COND_AT_TARGET, true);
        for (std::int16_t condition : {COND_ALERT, COND_ENABLED, COND_AT_TARGET})
            fake().SetDecodeAnswer(fake().StatusWord(axis), condition, KTX_ERR_NO_RESPONSE);
    }
    bool ran = false;
    InMainWindow(driver(), [&](HWND window) {
        SendDlgItemMessageA(window, IDC_X_LED, BM_SETCHECK, LED_ON, 0);
        gState.running = 1;
        gState.pointTotal = 2;
        fake().ClearCalls();
        PollTick(window);
        EXPECT_EQ(headless::CheckOf(GetDlgItem(window, IDC_X_LED)), LED_OFF);
        EXPECT_EQ(headless::CheckOf(GetDlgItem(window, IDC_Y_LED)), LED_OFF);
        const auto names = CallNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), "KtxMoveToPoint"), 0)
            << "playback stepped on an error";
        ran = true;
    });
    EXPECT_TRUE(ran);
}

}  // namespace
