/*
 * Checks the path from joystick to motion: JoystickOffset turns a 16-bit stick reading into a
 * signed offset beyond the axis's dead band, SetScales divides the chosen fast or slow speed by
 * the span left past the band, and JogAxis multiplies the two into the direction and velocity it
 * sends to the bound motion library. The axis buttons On, Off and Zero are checked by the library
 * calls they make. Fixture tests start from JogReady, clear the recording fake's calls before the
 * step they examine, and then index those calls in the order they were sent.
 */
#include "motion/jogging.h"

#include <cmath>
#include <limits>

#include "tests/support/program_fixture.h"

namespace {

// One stick reading, the three axis-record fields JoystickOffset uses, and the offset it must
// return.
struct OffsetCase {
    std::uint16_t reading;
    std::int32_t zero;
    std::int16_t deadBand;
    // Any nonzero value negates the offset; the cases use 1.
    std::int32_t flip;
    double expected;
};

void PrintTo(const OffsetCase& c, std::ostream* os) {
    *os << "reading " << c.reading << ", zero " << c.zero << ", dead band " << c.deadBand
        << (c.flip != 0 ? ", flipped" : "");
}

class JoystickOffsetTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(JoystickOffsetTest, MapsReadingBeyondTheDeadBand) {
    const OffsetCase& c = GetParam();
    // Value-initialised, so every field JoystickOffset does not read is zero.
    AxisSettings record{};
    record.zero = c.zero;
    record.deadBand = c.deadBand;
    record.flip = c.flip;
    const double offset = JoystickOffset(c.reading, record);
    // Exact equality holds because every expected offset is a whole number that a double holds
    // exactly.
    EXPECT_EQ(offset, c.expected);
    // A centred stick is +0.0 even when flipped: the whole number is negated, not the double.
    if (c.expected == 0.0) {
        EXPECT_FALSE(std::signbit(offset));
    }
}

// Worked numbers: 65535 less the zero 32767 is 32768, and less the 2048 band that gives 30720. A
// reading 2048 or less from the zero gives 0, and 30718 sits 2049 below it, so -1. In the last two
// cases 65535 less INT32_MIN is 2147549183, and 0 less INT32_MAX negated is 2147483647; both need
// more than 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoystickOffsetTest,
    ::testing::Values(
        OffsetCase{65535, 32767, 2048, 0, 30720.0},  // worked example
        OffsetCase{40000, 32767, 2048, 0, 5185.0},
        OffsetCase{34815, 32767, 2048, 0, 0.0},  // exactly the zone's edge
        OffsetCase{34816, 32767, 2048, 0, 1.0},  // one unit beyond
        OffsetCase{30719, 32767, 2048, 0, 0.0},  // the lower edge
        OffsetCase{30718, 32767, 2048, 0, -1.0}, OffsetCase{0, 32767, 2048, 0, -30719.0},
        OffsetCase{32767, 32767, 2048, 1, 0.0},  // centred and flipped
        OffsetCase{0, 32767, 2048, 1, 30719.0},  // flipped Y at its lowest
        // A band below 0 (a file's 40000 or 65535 reads back so) counts as 0: rest stays rest.
        OffsetCase{32767, 32767, -100, 0, 0.0}, OffsetCase{32767, 32767, -100, 1, 0.0},
        OffsetCase{32667, 32767, -100, 0, -100.0}, OffsetCase{32767, 32767, -32768, 0, 0.0},
        OffsetCase{32768, 32767, -25536, 0, 1.0},
        // A zero at the far end of its range must not wrap the offset's sign.
        OffsetCase{65535, std::numeric_limits<std::int32_t>::min(), 0, 0, 2147549183.0},
        OffsetCase{0, std::numeric_limits<std::int32_t>::max(), 0, 1, 2147483647.0}));

class SetScalesTest : public ProgramFixture {};

// 30719 is the range less the 2048 dead band that JogReady leaves on both axes, so a stick pushed
// fully past the band commands exactly the chosen speed.
TEST_F(SetScalesTest, FastAndSlowSpeedsOverRangeBeyondTheDeadBand) {
    JogReady();
    SetScales(SpeedChoice::Fast);
    EXPECT_DOUBLE_EQ(gState.xScale, 500000.0 / 30719.0);
    EXPECT_DOUBLE_EQ(gState.yScale, 500000.0 / 30719.0);
    SetScales(SpeedChoice::Slow);
    EXPECT_DOUBLE_EQ(gState.xScale, 25000.0 / 30719.0);
    EXPECT_DOUBLE_EQ(gState.yScale, 25000.0 / 30719.0);
}

// The divisor keeps its sign, so a range below the band gives a negative scale; a divisor of 0
// gives a scale of 0.0 rather than an infinite or NaN one.
TEST_F(SetScalesTest, RangeBelowDeadBandReversesAndEqualRangeGivesNoSpeed) {
    JogReady();
    gState.xAxis.range = 1000;  // D = -1048: the stick's direction is reversed
    gState.yAxis.range = 2048;  // D = 0: nothing to scale by
    SetScales(SpeedChoice::Fast);
    EXPECT_DOUBLE_EQ(gState.xScale, 500000.0 / -1048.0);
    EXPECT_EQ(gState.yScale, 0.0);
}

// A speed that is NaN or infinite gives a scale of 0 instead of passing the bad value on to every
// jog.
TEST_F(SetScalesTest, SpeedsThatAreNotNumbersGiveNoSpeed) {
    JogReady();
    gState.xAxis.fastSpeed = std::numeric_limits<double>::quiet_NaN();
    gState.yAxis.fastSpeed = std::numeric_limits<double>::infinity();
    SetScales(SpeedChoice::Fast);
    EXPECT_EQ(gState.xScale, 0.0);
    EXPECT_EQ(gState.yScale, 0.0);
}

// Ranges and dead bands at the ends of what a settings file can hold: the divisor is the true
// difference (no 32-bit wrap that would reverse the stick), and every velocity sent is finite.
struct ExtremeCase {
    std::int32_t range;
    std::int16_t deadBand;
    // The exact range less the dead band, with a band below 0 counting as 0.
    double divisor;
};

void PrintTo(const ExtremeCase& c, std::ostream* os) {
    *os << "range " << c.range << ", dead band " << c.deadBand;
}

class SetScalesExtremesTest : public ProgramFixture,
                              public ::testing::WithParamInterface<ExtremeCase> {};

TEST_P(SetScalesExtremesTest, DivisorIsTheTrueDifferenceAndVelocitiesStayFinite) {
    const ExtremeCase& c = GetParam();
    JogReady();
    gState.xAxis.range = c.range;
    gState.xAxis.deadBand = c.deadBand;
    SetScales(SpeedChoice::Fast);
    EXPECT_DOUBLE_EQ(gState.xScale, gState.xAxis.fastSpeed / c.divisor);
    // Full low, centre and full high readings; each must take the four-call jog path, and the
    // velocity (the third call's third argument) must be finite.
    for (std::uint16_t reading : {std::uint16_t{0}, std::uint16_t{32767}, std::uint16_t{65535}}) {
        fake().ClearCalls();
        JogAxis(gState.xAxis, gState.xScale, gState.xStatus, reading);
        ASSERT_EQ(fake().Calls().size(), 4u);
        EXPECT_TRUE(std::isfinite(fake().Calls()[2].args[2])) << "reading " << reading;
    }
}

// INT32_MIN less 1 is -2147483649, and INT32_MIN less 32767 is -2147516415. Both lie beyond 32
// bits, where a wrapping subtraction would turn the divisor positive. With INT32_MAX the band
// -32768 counts as 0, so the divisor stays 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Extremes, SetScalesExtremesTest,
    ::testing::Values(ExtremeCase{std::numeric_limits<std::int32_t>::max(), -1, 2147483647.0},
                      ExtremeCase{std::numeric_limits<std::int32_t>::max(),
                                  std::numeric_limits<std::int16_t>::min(), 2147483647.0},
                      ExtremeCase{std::numeric_limits<std::int32_t>::min(), 1, -2147483649.0},
                      ExtremeCase{std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int16_t>::max(), -2147516415.0}),
    [](const ::testing::TestParamInfo<ExtremeCase>& p) {
        const ExtremeCase& c = p.param;
        // Test names may hold only letters, digits and underscores, so the sign is spelled out,
        // giving names such as RangeMaxDeadBandMinus32768.
        return std::string(c.range > 0 ? "RangeMax" : "RangeMin") + "DeadBand" +
               (c.deadBand < 0 ? "Minus" : "") + std::to_string(std::abs(int{c.deadBand}));
    });

class JogAxisTest : public ProgramFixture {};

// A reading of 0 is 30719 below the band, and times 500000/30719 that is 500000. The direction
// call carries the sign as DIR_REVERSE, and the velocity is sent as the magnitude, for handle 1
// and axis 1.
TEST_F(JogAxisTest, SendsDirectionVelocityAndGoForAnAxisThatIsOn) {
    JogReady();
    SetScales(SpeedChoice::Fast);
    fake().ClearCalls();
    JogAxis(gState.xAxis, gState.xScale, gState.xStatus, 0);
    ASSERT_EQ(CallNames(), (std::vector<std::string>{"KtxDecodeStatus", "KtxSetDirection",
                                                     "KtxSetVelocity", "KtxGo"}));
    const auto& calls = fake().Calls();
    EXPECT_EQ(calls[0].args, (std::vector<double>{1, double(gState.xStatus), COND_ENABLED}));
    EXPECT_EQ(calls[1].args, (std::vector<double>{1, 1, DIR_REVERSE}));
    EXPECT_DOUBLE_EQ(calls[2].args[2], 500000.0);
    EXPECT_EQ(calls[3].args, (std::vector<double>{1, 1}));
}

// A status word of 0 decodes as not enabled; with playback running the jog also stops once the
// status has been decoded.
TEST_F(JogAxisTest, AxisOffOrPlaybackRunningSendsOnlyTheStatusQuery) {
    JogReady();
    SetScales(SpeedChoice::Fast);
    fake().ClearCalls();
    JogAxis(gState.xAxis, gState.xScale, 0u, 65535);  // off at the last tick
    EXPECT_EQ(CallNames(), std::vector<std::string>{"KtxDecodeStatus"});
    fake().ClearCalls();
    gState.running = 1;
    JogAxis(gState.xAxis, gState.xScale, gState.xStatus, 65535);
    EXPECT_EQ(CallNames(), std::vector<std::string>{"KtxDecodeStatus"});
}

// 30720 times the largest double overflows to infinity; JogAxis then commands rest, with velocity
// 0 and the forward direction.
TEST_F(JogAxisTest, AnEndlessSpeedCommandsRest) {
    JogReady();
    fake().ClearCalls();
    JogAxis(gState.xAxis, std::numeric_limits<double>::max(), gState.xStatus, 65535);
    ASSERT_EQ(fake().Calls().size(), 4u);
    EXPECT_EQ(fake().Calls()[1].args[2], DIR_FORWARD);
    EXPECT_EQ(fake().Calls()[2].args[2], 0.0);
}

class AxisButtonsTest : public ProgramFixture {};

// Axis 3 shows that the record's axis number reaches the library; Off halts the axis before it
// disables it.
TEST_F(AxisButtonsTest, OnAndOff) {
    JogReady();
    gState.xAxis.axis = 3;
    fake().ClearCalls();
    AxisOn(gState.xAxis);
    AxisOff(gState.xAxis);
    ASSERT_EQ(CallNames(),
              (std::vector<std::string>{"KtxEnableAxis", "KtxHaltAxis", "KtxEnableAxis"}));
    EXPECT_EQ(fake().Calls()[0].args, (std::vector<double>{1, 3, 1}));
    EXPECT_EQ(fake().Calls()[1].args, (std::vector<double>{1, 3}));
    EXPECT_EQ(fake().Calls()[2].args, (std::vector<double>{1, 3, 0}));
}

// Zero reads the status, enables the axis and sets its position to 0, then decodes the status read
// first and sends the final enable only if the axis was enabled before.
TEST_F(AxisButtonsTest, ZeroKeepsAnAxisOnWhenItWasOnAndOffWhenItWasOff) {
    JogReady();
    fake().ClearCalls();
    AxisZero(gState.xAxis);  // axis 1 is on
    EXPECT_EQ(CallNames(),
              (std::vector<std::string>{"KtxGetStatus", "KtxEnableAxis", "KtxSetPosition",
                                        "KtxDecodeStatus", "KtxEnableAxis"}));
    EXPECT_EQ(fake().Calls()[2].args, (std::vector<double>{1, 1, 0.0}));
    EXPECT_EQ(fake().Calls()[4].args, (std::vector<double>{1, 1, 1}));

    // With the axis disabled in the fake, the final re-enable must be left out.
    fake().SetCondition(1, COND_ENABLED, false);
    fake().ClearCalls();
    AxisZero(gState.xAxis);
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"KtxGetStatus", "KtxEnableAxis",
                                                     "KtxSetPosition", "KtxDecodeStatus"}));
}

// A decode that fails answers a negative code: the axis counts as off, as for a real controller
// whose error must never read as "enabled".
TEST_F(AxisButtonsTest, AFailedDecodeIsNeitherJoggedNorSwitchedBackOn) {
    JogReady();
    SetScales(SpeedChoice::Fast);
    // The decode for the status word that JogReady leaves answers KTX_ERR_BAD_HANDLE, a negative
    // code that must not count as enabled.
    fake().SetDecodeAnswer(gState.xStatus, COND_ENABLED, KTX_ERR_BAD_HANDLE);
    fake().ClearCalls();
    JogAxis(gState.xAxis, gState.xScale, gState.xStatus, 65535);
    EXPECT_EQ(CallNames(), std::vector<std::string>{"KtxDecodeStatus"});
    fake().ClearCalls();
    AxisZero(gState.xAxis);
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"KtxGetStatus", "KtxEnableAxis",
                                                     "KtxSetPosition", "KtxDecodeStatus"}));
}

}  // namespace
