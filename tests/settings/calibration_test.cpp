// Joystick calibration and the range from the driver's limits, on the headless backend.
#include "settings/calibration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/headless/headless.h"
#include "platform/joystick.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "tests/support/scripted_driver.h"

namespace {

const std::vector<std::string> kPrompts = {
    "Center DozStick and press Enter (or click OK)",
    "Move DozStick to upper left corner and press Enter (or click OK)",
    "Move DozStick to lower right corner and press Enter (or click OK)",
    "Re-center DozStick and press Enter (or click OK)",
};
constexpr UINT kPromptStyle = MB_OKCANCEL | MB_ICONINFORMATION;

struct Box {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

// A scripted driver whose answers may also do something while the box is open, as the operator
// moves the stick before pressing OK; it keeps every box it was shown.
class StickDriver : public ScriptedDriver {
  public:
    void Expect(std::string text, int answer, std::function<void()> whileOpen = {}) {
        ExpectBox(std::move(text), answer);
        actions_.push_back(std::move(whileOpen));
    }
    int AnswerMessageBox(HWND owner, const char* text, const char* caption, UINT type) override {
        shown.push_back({owner, text ? text : "", caption ? caption : "", type});
        if (!actions_.empty()) {
            if (actions_.front()) actions_.front()();
            actions_.pop_front();
        }
        return ScriptedDriver::AnswerMessageBox(owner, text, caption, type);
    }
    std::vector<Box> shown;

  private:
    std::deque<std::function<void()>> actions_;
};

struct Point {
    UINT x;
    UINT y;
};

AxisSettings Record(std::int16_t axis, std::int32_t zero, std::int16_t deadBand,
                    std::int32_t range) {
    AxisSettings r{};
    r.axis = axis;
    r.display = 2;
    r.fastSpeed = 1500.0;
    r.slowSpeed = 150.0;
    r.maxTravel = 1e5;
    r.minTravel = -1e5;
    r.position = 42.5;
    r.zero = zero;
    r.deadBand = deadBand;
    r.range = range;
    r.flip = 1;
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

class CalibrationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::Reset();
        headless::SetDriver(&driver);
    }
    void TearDown() override {
        driver.VerifyAllCame();
        headless::Reset();
    }

    // Prompt `step` answered OK with the stick moved to `to` while it is open.
    void PromptOk(int step, Point to) {
        driver.Expect(kPrompts[step], IDOK, [to] { headless::MoveStick(to.x, to.y); });
    }
    void PromptsOk(const std::vector<Point>& readings) {
        for (std::size_t i = 0; i < readings.size(); ++i)
            PromptOk(static_cast<int>(i), readings[i]);
    }

    // Records whose calibration fields differ from anything a test computes.
    AxisSettings x = Record(1, 30000, 1000, 20000);
    AxisSettings y = Record(2, 31000, 900, 21000);
    const AxisSettings xBefore = x;
    const AxisSettings yBefore = y;
    const HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x40});
    StickDriver driver;
};

// The worked example: C1, upper left, lower right, C2.
const std::vector<Point> kExample = {{32900, 32400}, {1199, 900}, {64800, 65100}, {32700, 32601}};

TEST_F(CalibrationTest, WorkedExampleSetsAllSixFieldsFromReadingsTakenAfterEachOk) {
    PromptsOk(kExample);

    EXPECT_EQ(CalibrateJoystick(owner, x, y), 1);

    ASSERT_EQ(driver.shown.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(driver.shown[i].text, kPrompts[i]);  // exactly, and in this order
        EXPECT_EQ(driver.shown[i].caption, "Calibrate Joystick");
        EXPECT_EQ(driver.shown[i].type, kPromptStyle);
        EXPECT_EQ(driver.shown[i].owner, owner);
    }
    EXPECT_EQ(x.range, 31800);
    EXPECT_EQ(x.zero, 32800);
    EXPECT_EQ(x.deadBand, 1987);
    EXPECT_EQ(y.range, 32100);
    EXPECT_EQ(y.zero, 32500);
    EXPECT_EQ(y.deadBand, 2006);
    // Nothing else of either record moves.
    AxisSettings xRest = x, yRest = y;
    xRest.zero = xBefore.zero, xRest.range = xBefore.range, xRest.deadBand = xBefore.deadBand;
    yRest.zero = yBefore.zero, yRest.range = yBefore.range, yRest.deadBand = yBefore.deadBand;
    ExpectSame(xRest, xBefore);
    ExpectSame(yRest, yBefore);
}

struct ReadingsCase {
    const char* name;
    std::vector<Point> readings;  // C1, upper left, lower right, C2
    std::int32_t xZero, xRange;
    std::int16_t xDeadBand;
    std::int32_t yZero, yRange;
    std::int16_t yDeadBand;
};

TEST_F(CalibrationTest, ReadingsEdgeCases) {
    const ReadingsCase cases[] = {
        // The corner difference is taken without its sign.
        {"corners swapped",
         {{32900, 32400}, {64800, 65100}, {1199, 900}, {32700, 32601}},
         32800,
         31800,
         1987,
         32500,
         32100,
         2006},
        // Full travel is 65535 units: half of it truncates to 32767, not 32768.
        {"full travel",
         {{32768, 32767}, {0, 0}, {65535, 65535}, {32767, 32768}},
         32767,
         32767,
         2047,
         32767,
         32767,
         2047},
        // The axes are not mixed up: X travels fully, Y hardly at all and off-centre.
        {"axes apart",
         {{32768, 100}, {0, 90}, {65535, 122}, {32768, 101}},
         32768,
         32767,
         2047,
         100,
         16,
         1},
    };
    for (const ReadingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        x = xBefore;
        y = yBefore;
        PromptsOk(c.readings);
        EXPECT_EQ(CalibrateJoystick(owner, x, y), 1);
        EXPECT_EQ(x.zero, c.xZero);
        EXPECT_EQ(x.range, c.xRange);
        EXPECT_EQ(x.deadBand, c.xDeadBand);
        EXPECT_EQ(y.zero, c.yZero);
        EXPECT_EQ(y.range, c.yRange);
        EXPECT_EQ(y.deadBand, c.yDeadBand);
        driver.VerifyAllCame();
    }
}

// A centre whose rest zone reaches a corner's reading would leave a stick at rest deflected, or
// an axis that only Off can stop: refused, told, and nothing kept.
TEST_F(CalibrationTest, ACentreNotWellInsideTheCornersIsRefused) {
    const struct {
        const char* name;
        std::vector<Point> readings;  // C1, upper left, lower right, C2
    } cases[] = {
        {"stick never moved", {{5, 7}, {5, 7}, {5, 7}, {5, 7}}},
        {"centre held in the X corner", {{0, 32767}, {0, 0}, {65535, 65535}, {0, 32767}}},
        {"centre held in the Y corner", {{32767, 65535}, {0, 0}, {65535, 65535}, {32767, 65535}}},
        // Zero 60000 with a dead band of 2047: the zone reaches 62047, inside; at 63489 it ends
        // on the corner's 65535 and no more.
        {"zone touching the corner", {{63489, 32767}, {0, 0}, {65535, 65535}, {63489, 32767}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        x = xBefore;
        y = yBefore;
        driver.shown.clear();
        PromptsOk(c.readings);
        driver.Expect("do not lie well inside", IDOK);
        EXPECT_EQ(CalibrateJoystick(owner, x, y), 0);
        ASSERT_EQ(driver.shown.size(), 5u);
        EXPECT_EQ(driver.shown.back().text, kCalibrationRefused);
        EXPECT_EQ(driver.shown.back().type, MB_OK | MB_ICONWARNING);
        ExpectSame(x, xBefore);
        ExpectSame(y, yBefore);
        driver.VerifyAllCame();
    }
    // Just inside: zero 63487, zone up to 65534.
    x = xBefore;
    y = yBefore;
    PromptsOk({{63487, 32767}, {0, 0}, {65535, 65535}, {63487, 32767}});
    EXPECT_EQ(CalibrateJoystick(owner, x, y), 1);
    EXPECT_EQ(x.zero, 63487);
    driver.VerifyAllCame();
}

TEST_F(CalibrationTest, CancelAtAnyPromptLeavesBothRecordsAndAsksNoMore) {
    for (int cancelAt = 0; cancelAt < 4; ++cancelAt) {
        SCOPED_TRACE("cancel at prompt " + std::to_string(cancelAt + 1));
        for (int step = 0; step < cancelAt; ++step) PromptOk(step, kExample[step]);
        // The stick moves on while the cancelled box is open: nothing of it may count either.
        driver.Expect(kPrompts[cancelAt], IDCANCEL, [] { headless::MoveStick(12345, 54321); });
        driver.shown.clear();

        EXPECT_EQ(CalibrateJoystick(owner, x, y), 0);

        EXPECT_EQ(driver.shown.size(), static_cast<std::size_t>(cancelAt + 1));
        ExpectSame(x, xBefore);
        ExpectSame(y, yBefore);
        driver.VerifyAllCame();
    }
}

struct LossCase {
    const char* name;
    int failAt;  // the prompt after whose OK the read fails
    std::function<void()> fail;
};

TEST_F(CalibrationTest, FailedReadTellsTheOperatorAndKeepsNoReading) {
    const LossCase cases[] = {
        {"unplugged at the first reading", 0, [] { headless::SetStickPlugged(false); }},
        {"unplugged after three readings", 3, [] { headless::SetStickPlugged(false); }},
        // Lost for one read only: the stick is back, but that reading is still not used.
        {"one read unplugged", 2, [] { headless::Joystick().unpluggedReads = 1; }},
        {"service error", 1, [] { headless::Joystick().readError = JOYERR_NOCANDO; }},
    };
    for (const LossCase& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        headless::SetDriver(&driver);
        driver.shown.clear();
        for (int step = 0; step < c.failAt; ++step) PromptOk(step, kExample[step]);
        driver.Expect(kPrompts[c.failAt], IDOK, c.fail);
        driver.Expect("could not be read", IDOK);

        EXPECT_EQ(CalibrateJoystick(owner, x, y), 0);

        ASSERT_EQ(driver.shown.size(), static_cast<std::size_t>(c.failAt + 2));
        const Box& told = driver.shown.back();
        EXPECT_EQ(told.text, kCalibrationReadFailed);
        EXPECT_EQ(told.caption, "Calibrate Joystick");
        EXPECT_EQ(told.type, MB_OK | MB_ICONWARNING);
        EXPECT_EQ(told.owner, owner);
        ExpectSame(x, xBefore);
        ExpectSame(y, yBefore);
        driver.VerifyAllCame();
    }
}

struct LimitsCase {
    const char* name;
    UINT xMin, xMax, yMin, yMax;
    std::int32_t xRange, xZero, yRange, yZero;
};

TEST_F(CalibrationTest, RangeFromCapabilitiesHalvesTheReportedSpan) {
    const LimitsCase cases[] = {
        {"0 to 65535", 0, 65535, 0, 65535, 32767, 32767, 32767, 32767},
        {"100 to 65435", 100, 65435, 100, 65435, 32667, 32767, 32667, 32767},
        {"axes apart", 100, 65435, 0, 1023, 32667, 32767, 511, 511},
        // Limits the wrong way round: the difference is taken as an unsigned 32-bit value,
        // 2^32 - 65535 halved is 2147450880; min plus that wraps into the signed field.
        {"reversed", 65535, 0, 0, 0, 2147450880, -2147450881, 0, 0},
    };
    for (const LimitsCase& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Joystick().xMin = c.xMin;
        headless::Joystick().xMax = c.xMax;
        headless::Joystick().yMin = c.yMin;
        headless::Joystick().yMax = c.yMax;
        x = xBefore;
        y = yBefore;

        RangeFromCapabilities(x, y);

        EXPECT_EQ(x.range, c.xRange);
        EXPECT_EQ(x.zero, c.xZero);
        EXPECT_EQ(y.range, c.yRange);
        EXPECT_EQ(y.zero, c.yZero);
        // The dead band stays as loaded, and so does all else.
        x.zero = xBefore.zero, x.range = xBefore.range;
        y.zero = yBefore.zero, y.range = yBefore.range;
        ExpectSame(x, xBefore);
        ExpectSame(y, yBefore);
    }
}

// With no limits to be had, a typical stick's stand in, so the file's defaults (zero 0, range
// 32768) do not turn a centred stick into a full deflection.
TEST_F(CalibrationTest, RangeFromCapabilitiesPutsACentredStickAtRestWhenTheDriverCannotSay) {
    const std::function<void()> failures[] = {
        [] { headless::Joystick().capsResult = JOYERR_NOCANDO; },
        [] { headless::SetStickPlugged(false); },
    };
    for (const auto& fail : failures) {
        headless::Reset();
        headless::Joystick().xMin = 100;  // would show if the failed call's limits were used
        fail();
        x = xBefore;
        y = yBefore;
        x.zero = y.zero = 0;
        x.range = y.range = 32768;
        RangeFromCapabilities(x, y);
        for (const AxisSettings* r : {&x, &y}) {
            EXPECT_EQ(r->zero, 32767);
            EXPECT_EQ(r->range, 32767);
        }
        EXPECT_EQ(x.deadBand, xBefore.deadBand);
        EXPECT_EQ(y.deadBand, yBefore.deadBand);
    }
}

}  // namespace
