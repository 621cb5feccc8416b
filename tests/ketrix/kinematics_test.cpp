// How a simulated axis moves: ramps, stops, point moves, faults and limits, on the driven clock.
#include <cmath>
#include <limits>

#include "tests/ketrix/simulator_fixture.h"

namespace {

// Parameters loose enough that only the quantity under test limits the axis.
KtxAxisParameters Loose(double acceleration, double deceleration) {
    KtxAxisParameters p{};
    p.maxVelocity = 1e9;  // counts per minute
    p.acceleration = acceleration;
    p.deceleration = deceleration;
    p.followingErrorLimit = 0.0;
    p.softLimitLow = -1e12;
    p.softLimitHigh = 1e12;
    p.servoLagMs = 2.0;
    p.settleWindow = 10.0;
    return p;
}

struct RampCase {
    double velocity;  // counts per second, signed: negative jogs in reverse
    double acceleration;
    double deceleration;
};

void PrintTo(const RampCase& c, std::ostream* os) {
    *os << "velocity " << c.velocity << ", acceleration " << c.acceleration << ", deceleration "
        << c.deceleration;
}

class RampTest : public SimulatorTest, public ::testing::WithParamInterface<RampCase> {};

TEST_P(RampTest, ReachesSpeedInVOverAAndStopsInVSquaredOverTwoD) {
    const RampCase c = GetParam();
    const double v = std::fabs(c.velocity);
    const std::int16_t h = OpenReady(0, KTX_MODE_JOG);
    const KtxAxisParameters p = Loose(c.acceleration, c.deceleration);
    ASSERT_EQ(api->SetAxisParameters(h, 1, &p), 0);

    Jog(h, 1, c.velocity * kPerMinute);
    int ms = 0;
    while (std::fabs(Snapshot(0, 1).commandVelocity / kPerMinute - c.velocity) > 1e-9 * v &&
           ms < 1000000) {
        ++clock.now;
        ++ms;
    }
    EXPECT_NEAR(ms / 1000.0, v / c.acceleration, 0.001);

    const double start = Snapshot(0, 1).commandPosition;
    Jog(h, 1, 0.0);
    ms = 0;
    while (Snapshot(0, 1).moving && ms < 1000000) {
        ++clock.now;
        ++ms;
    }
    const double travelled = std::fabs(Snapshot(0, 1).commandPosition - start);
    EXPECT_NEAR(ms / 1000.0, v / c.deceleration, 0.001);
    EXPECT_NEAR(travelled, v * v / (2.0 * c.deceleration), v * 0.001);

    // At rest it stays put and reports the move finished.
    const double rest = Snapshot(0, 1).commandPosition;
    clock.now += 500;
    EXPECT_EQ(Snapshot(0, 1).commandVelocity, 0.0);
    EXPECT_EQ(Snapshot(0, 1).commandPosition, rest);
    EXPECT_TRUE(Holds(h, 1, KTX_COND_AT_TARGET));
    EXPECT_FALSE(Holds(h, 1, KTX_COND_MOVING));
}

INSTANTIATE_TEST_SUITE_P(Kinematics, RampTest,
                         ::testing::Values(RampCase{500000.0, 2000000.0, 2000000.0},
                                           RampCase{25000.0, 100000.0, 400000.0},
                                           RampCase{-1000.0, 3000.0, 1500.0},
                                           RampCase{123456.7, 987654.3, 555555.5}));

using AxisTest = SimulatorTest;

TEST_F(AxisTest, MotionDoesNotDependOnHowOftenTheProgramCalls) {
    const auto run = [&](std::uint32_t readEvery) {
        Restart();
        const std::int16_t h = OpenReady(0, KTX_MODE_JOG);
        Jog(h, 1, 300000.0);
        double position = 0.0;
        for (std::uint32_t t = 0; t < 700; t += readEvery) {
            clock.now += readEvery;
            api->GetPosition(h, 1, &position);
        }
        api->Close(h);
        return position;
    };
    const double everyMs = run(1);
    EXPECT_GT(everyMs, 0.0);
    // Constant-speed stretches are advanced in one go, which rounds differently from 1 ms steps.
    EXPECT_NEAR(run(7), everyMs, 1e-6);
    EXPECT_NEAR(run(700), everyMs, 1e-6);
}

TEST_F(AxisTest, ALongGapOfTheClockIsSimulatedWhole) {
    const KtxAxisParameters p = Loose(1e9, 1e9);
    const std::uint32_t hour = 3600u * 1000u;
    const std::uint32_t twentyDays = 20u * 24u * hour;

    // A jog for an hour at 1000/s: 3.6 million on, less the lag of 2 ms.
    std::int16_t h = OpenReady(0, KTX_MODE_JOG);
    ASSERT_EQ(api->SetAxisParameters(h, 1, &p), 0);
    Jog(h, 1, 1000.0 * kPerMinute);
    clock.now += hour;
    double position = 0.0;
    ASSERT_EQ(api->GetPosition(h, 1, &position), 0);
    EXPECT_NEAR(position, 3.6e6, 5.0);

    // A jog at full speed for 20 days meets the soft limit 1e12 (after 11.6 days) and stops there.
    Restart();
    h = OpenReady(0, KTX_MODE_JOG);
    ASSERT_EQ(api->SetAxisParameters(h, 1, &p), 0);
    Jog(h, 1, 1e6 * kPerMinute);
    clock.now += twentyDays;
    EXPECT_EQ(Snapshot(0, 1).commandPosition, 1e12);
    EXPECT_FALSE(Snapshot(0, 1).moving);
    EXPECT_TRUE(Holds(h, 1, KTX_COND_HIGH_LIMIT));

    // A point move of 5e11 at 1e6/s takes 5.8 days; it arrives exactly and settles.
    Restart();
    h = OpenReady(0, KTX_MODE_POINT);
    ASSERT_EQ(api->SetAxisParameters(h, 1, &p), 0);
    ASSERT_EQ(api->SetPosition(h, 1, 5e11), 0);
    ASSERT_EQ(api->LearnPoint(h, 1, 0, KTX_LEARN_CURRENT), 0);
    ASSERT_EQ(api->SetPosition(h, 1, 0.0), 0);
    ASSERT_EQ(api->SetVelocity(h, 1, 1e6 * kPerMinute), 0);
    ASSERT_EQ(api->MoveToPoint(h, 1, 0), 0);
    clock.now += twentyDays;
    ASSERT_EQ(api->GetPosition(h, 1, &position), 0);
    EXPECT_EQ(position, 5e11);
    EXPECT_TRUE(Holds(h, 1, KTX_COND_AT_TARGET));

    // A stalled motor with no error limit stays where it stalled while the command runs on;
    // with the servo's limit of 5000 it faults and is switched off.
    for (const bool limited : {false, true}) {
        Restart();
        h = OpenReady(0, KTX_MODE_JOG);
        if (!limited) {
            ASSERT_EQ(api->SetAxisParameters(h, 1, &p), 0);
        }
        Jog(h, 1, 1000.0 * kPerMinute);
        clock.now += 100;
        ASSERT_EQ(KetrixFreezeAxis(0, 1, 1), 0);
        const KtxAxisSnapshot stalled = Snapshot(0, 1);
        clock.now += hour;
        const KtxAxisSnapshot after = Snapshot(0, 1);
        EXPECT_EQ(after.actualPosition, stalled.actualPosition);
        EXPECT_EQ(Holds(h, 1, KTX_COND_FAULT), limited);
        if (!limited) {
            EXPECT_NEAR(after.commandPosition - stalled.commandPosition, 3.6e6, 1e-3);
        }
    }
}

// A gap of 2^31 ms or more wraps the 32-bit count so that the clock seems far behind: it is a
// gap, simulated whole, and the axis still obeys a stop afterwards.
TEST_F(AxisTest, AGapBeyondHalfTheClocksRangeIsSimulatedAndTheAxisStillStops) {
    const std::int16_t h = OpenReady(1, KTX_MODE_JOG);
    ASSERT_EQ(api->SetVelocity(h, 1, 1000.0), 0);
    ASSERT_EQ(api->Go(h, 1), 0);
    clock.now += 1000;
    const double before = Snapshot(1, 1).commandPosition;
    clock.now += (1u << 31) + 5000u;
    const KtxAxisSnapshot after = Snapshot(1, 1);
    EXPECT_GT(after.commandPosition, before) << "the gap was taken for a clock running back";
    ASSERT_EQ(api->Stop(h, 1), 0);
    clock.now += 2000;
    EXPECT_FALSE(Snapshot(1, 1).moving) << "the axis ignored Stop after the gap";
    EXPECT_EQ(Snapshot(1, 1).commandVelocity, 0.0);
}

TEST_F(AxisTest, AClockThatSeemsToRunBackNeverSimulatesASpanTwice) {
    const std::int16_t h = OpenReady(1, KTX_MODE_JOG);  // a stepper: no lag, easy numbers
    ASSERT_EQ(api->SetVelocity(h, 1, 1000.0 * kPerMinute), 0);
    ASSERT_EQ(api->Go(h, 1), 0);
    clock.now += 1000;
    const double atOneSecond = Snapshot(1, 1).commandPosition;
    ASSERT_GT(atOneSecond, 0.0);

    // The clock reads 500 ms earlier, then comes back to where it was: nothing more moved.
    clock.now -= 500;
    EXPECT_EQ(Snapshot(1, 1).commandPosition, atOneSecond);
    clock.now += 500;
    EXPECT_EQ(Snapshot(1, 1).commandPosition, atOneSecond);
    // Only the time beyond the furthest reading counts.
    clock.now += 1000;
    EXPECT_NEAR(Snapshot(1, 1).commandPosition - atOneSecond, 1000.0, 1e-6);
}

TEST_F(AxisTest, VelocityAboveTheMaximumIsLimitedAndUnusableOnesAreRefused) {
    const std::int16_t h = OpenReady(0, KTX_MODE_JOG);
    ASSERT_EQ(api->SetVelocity(h, 1, 5e6), 0);
    double velocity = 0.0;
    api->GetVelocity(h, 1, &velocity);
    EXPECT_EQ(velocity, 1e6);  // the servo's maximum
    api->Go(h, 1);
    clock.now += 100;  // 8 ms to full speed, well inside the soft limit
    EXPECT_NEAR(Snapshot(0, 1).commandVelocity, 1e6, 1e-6);
    EXPECT_LT(Snapshot(0, 1).commandPosition, 1e6 / kPerMinute * 0.1);

    const double refused[] = {std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), -1.0};
    for (double bad : refused) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(api->SetVelocity(h, 1, bad), KTX_ERR_BAD_VALUE);
        api->GetVelocity(h, 1, &velocity);
        EXPECT_EQ(velocity, 1e6);
    }
}

TEST_F(AxisTest, DisableStopsAtOnceAndHoldsWhereTheMotorStands) {
    const std::int16_t h = OpenReady(0, KTX_MODE_JOG);
    Jog(h, 1, 500000.0);
    clock.now += 400;
    ASSERT_TRUE(Snapshot(0, 1).moving);

    api->EnableAxis(h, 1, 0);
    const KtxAxisSnapshot stopped = Snapshot(0, 1);
    EXPECT_FALSE(stopped.moving);
    EXPECT_EQ(stopped.commandVelocity, 0.0);
    EXPECT_EQ(stopped.commandPosition, stopped.actualPosition);
    EXPECT_FALSE(Holds(h, 1, KTX_COND_ENABLED));

    // Jog commands to a switched-off axis are taken but move nothing.
    Jog(h, 1, 500000.0);
    clock.now += 300;
    EXPECT_EQ(Snapshot(0, 1).actualPosition, stopped.actualPosition);
}

TEST_F(AxisTest, PointMoveReportsAtTargetOnlyOnceArrivedAndSettled) {
    const std::int16_t h = OpenReady(0, KTX_MODE_JOG);
    api->SetPosition(h, 2, 777.0);
    ASSERT_EQ(api->LearnPoint(h, 0, 5, KTX_LEARN_CURRENT), 0);  // (0, 777, 0, 0)
    api->SetPosition(h, 1, 5000.0);
    api->SetPosition(h, 2, 0.0);
    for (std::int16_t axis = 1; axis <= 2; ++axis) {
        api->SetOperatingMode(h, axis, 0, KTX_MODE_POINT);
        api->SetVelocity(h, axis, 10000.0 * kPerMinute);
    }
    EXPECT_TRUE(Holds(h, 1, KTX_COND_AT_TARGET));  // at rest in point mode, no move pending

    ASSERT_EQ(api->MoveToPoint(h, 1, 5), 0);
    ASSERT_EQ(api->MoveToPoint(h, 2, 5), 0);
    int ms = 0;
    double fastest = 0.0;
    double sharpest = 0.0;  // largest velocity change in one step: no abrupt stop at the end
    double previous = 0.0;
    while (!Holds(h, 1, KTX_COND_AT_TARGET) && ms < 5000) {
        const double v = Snapshot(0, 1).commandVelocity / kPerMinute;
        fastest = std::max(fastest, std::fabs(v));
        sharpest = std::max(sharpest, std::fabs(v - previous));
        previous = v;
        ++clock.now;
        ++ms;
    }
    // 5000 at 10000/s with 2e6/s^2 ramps: 0.495 s cruise + 0.01 s of ramps, then a few ms to
    // settle within the window.
    EXPECT_GE(ms, 500);
    EXPECT_LE(ms, 525);
    EXPECT_LE(fastest, 10000.0);
    EXPECT_LE(sharpest, 2e6 * 0.001 + 1e-6);
    EXPECT_EQ(Snapshot(0, 1).commandPosition, 0.0);
    double x = 1.0;
    api->GetPosition(h, 1, &x);
    EXPECT_NEAR(x, 0.0, 10.0);
    EXPECT_TRUE(Holds(h, 2, KTX_COND_AT_TARGET));
    EXPECT_EQ(Snapshot(0, 2).commandPosition, 777.0);
}

TEST_F(AxisTest, StopOfEveryAxisEndsPointMovesShortOfTheTarget) {
    const std::int16_t h = OpenReady(0, KTX_MODE_POINT);
    api->LearnPoint(h, 0, 0, KTX_LEARN_CURRENT);
    for (std::int16_t axis = 1; axis <= 2; ++axis) {
        api->SetPosition(h, axis, 100000.0);
        api->SetVelocity(h, axis, 500000.0);
        api->MoveToPoint(h, axis, 0);
    }
    clock.now += 100;
    ASSERT_EQ(api->Stop(h, 0), 0);
    clock.now += 1000;
    for (std::int16_t axis = 1; axis <= 2; ++axis) {
        EXPECT_FALSE(Snapshot(0, axis).moving);
        EXPECT_GT(Snapshot(0, axis).commandPosition, 0.0);
        EXPECT_TRUE(Holds(h, axis, KTX_COND_AT_TARGET));
    }
}

TEST_F(AxisTest, AStalledMotorLatchesAFollowingErrorFaultUntilSwitchedOnAgain) {
    const std::int16_t h = OpenReady(0, KTX_MODE_JOG);
    api->SetPosition(h, 1, -9000.0);  // room to run on past the error limit before the soft one
    Jog(h, 1, 1e6);                   // the servo's top speed, 16667/s
    clock.now += 300;
    ASSERT_EQ(KetrixFreezeAxis(0, 1, 1), 0);
    clock.now += 400;

    EXPECT_TRUE(Holds(h, 1, KTX_COND_ALERT));
    EXPECT_TRUE(Holds(h, 1, KTX_COND_FAULT));
    EXPECT_FALSE(Holds(h, 1, KTX_COND_ENABLED));
    EXPECT_FALSE(Snapshot(0, 1).moving);

    KetrixFreezeAxis(0, 1, 0);
    clock.now += 1000;
    EXPECT_TRUE(Holds(h, 1, KTX_COND_ALERT)) << "the fault stays latched";
    api->EnableAxis(h, 1, 1);
    EXPECT_FALSE(Holds(h, 1, KTX_COND_ALERT));
    EXPECT_TRUE(Holds(h, 1, KTX_COND_ENABLED));
}

TEST_F(AxisTest, AFollowingErrorOffsetBeyondTheLimitFaultsAndShowsInTheReading) {
    const std::int16_t h = OpenReady(0, KTX_MODE_JOG);
    ASSERT_EQ(KetrixSetFollowingErrorOffset(0, 2, 4000.0), 0);
    clock.now += 5;
    double error = 0.0;
    api->GetFollowingError(h, 2, &error);
    EXPECT_EQ(error, 4000.0);
    EXPECT_FALSE(Holds(h, 2, KTX_COND_ALERT));  // within the servo's 5000

    KetrixSetFollowingErrorOffset(0, 2, 6000.0);
    clock.now += 1;
    EXPECT_TRUE(Holds(h, 2, KTX_COND_FAULT));
    EXPECT_TRUE(Holds(h, 2, KTX_COND_ALERT));
}

TEST_F(AxisTest, SoftLimitStopsTheAxisAtTheLimitWithAnAlert) {
    const std::int16_t h = OpenReady(0, KTX_MODE_JOG);
    KtxAxisParameters p{};
    api->GetAxisParameters(h, 1, &p);
    p.softLimitHigh = 20000.0;
    ASSERT_EQ(api->SetAxisParameters(h, 1, &p), 0);

    Jog(h, 1, 1e6);
    clock.now += 2000;
    EXPECT_EQ(Snapshot(0, 1).commandPosition, 20000.0);
    EXPECT_FALSE(Snapshot(0, 1).moving);
    EXPECT_TRUE(Holds(h, 1, KTX_COND_HIGH_LIMIT));
    EXPECT_TRUE(Holds(h, 1, KTX_COND_ALERT));
    EXPECT_TRUE(Holds(h, 1, KTX_COND_ENABLED));

    Jog(h, 1, 1e6);  // further out: refused by standing still
    clock.now += 100;
    EXPECT_EQ(Snapshot(0, 1).commandPosition, 20000.0);

    Jog(h, 1, -1e6);  // back inside: allowed, and the alert clears
    clock.now += 100;
    EXPECT_LT(Snapshot(0, 1).commandPosition, 20000.0);
    EXPECT_FALSE(Holds(h, 1, KTX_COND_ALERT));
}

TEST_F(AxisTest, ChangingModeBringsAMovingAxisToRest) {
    const std::int16_t h = OpenReady(0, KTX_MODE_JOG);
    Jog(h, 1, 400000.0);
    clock.now += 300;
    api->SetOperatingMode(h, 1, 0, KTX_MODE_POINT);
    clock.now += 300;  // 400000 / 2e6 = 0.2 s to stop
    EXPECT_FALSE(Snapshot(0, 1).moving);
    EXPECT_TRUE(Holds(h, 1, KTX_COND_POINT_MODE));
    EXPECT_TRUE(Holds(h, 1, KTX_COND_AT_TARGET));
}

TEST_F(AxisTest, ResetStopsEveryAxisClearsFaultsAndSwitchesNoneOff) {
    const std::int16_t h = OpenReady(0, KTX_MODE_JOG);
    Jog(h, 1, 300000.0);
    Jog(h, 2, 300000.0);
    KetrixSetFollowingErrorOffset(0, 3, 9000.0);
    clock.now += 200;
    ASSERT_TRUE(Holds(h, 3, KTX_COND_FAULT));
    KetrixSetFollowingErrorOffset(0, 3, 0.0);

    ASSERT_EQ(api->Reset(h, 0), 0);
    for (std::int16_t axis = 1; axis <= 2; ++axis) {
        EXPECT_FALSE(Snapshot(0, axis).moving);
        EXPECT_TRUE(Holds(h, axis, KTX_COND_ENABLED));
    }
    EXPECT_FALSE(Holds(h, 3, KTX_COND_ALERT));
    EXPECT_FALSE(Holds(h, 3, KTX_COND_ENABLED)) << "the fault switched it off; reset leaves it off";
}

struct Redefinition {
    const char* what;
    std::int16_t controller;
    bool enabled;
    double first;
    double second;
};

// Two redefinitions far apart: the position becomes each value the axis can hold, exactly, with no
// following error; one it cannot hold is refused and changes nothing. Either way the axis does
// not move or fault afterwards and every read stays finite.
TEST_F(AxisTest, RedefinitionsFarApartSetCommandAndActualExactly) {
    const Redefinition cases[] = {
        {"servo off, 1e22 then 12345.678", 0, false, 1e22, 12345.678},
        {"servo on, 1e22 then 12345.678", 0, true, 1e22, 12345.678},
        {"servo on, -1.5e308 then 1.5e308", 0, true, -1.5e308, 1.5e308},
        {"stepper off, -1.5e308 then 1.5e308", 1, false, -1.5e308, 1.5e308},
        {"servo off, 1e14 then 12345.678", 0, false, 1e14, 12345.678},
        {"servo on, the whole range", 0, true, -KTX_POSITION_LIMIT, KTX_POSITION_LIMIT},
        {"servo off, beyond the range by a little", 0, false, 9e14, -1.0000001e15},
    };
    for (const Redefinition& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        const std::int16_t h = OpenReady(c.controller, KTX_MODE_JOG);
        if (!c.enabled) api->EnableAxis(h, 1, 0);
        double expected = 0.0;
        for (const double value : {c.first, c.second}) {
            const bool holds = std::fabs(value) <= KTX_POSITION_LIMIT;
            EXPECT_EQ(api->SetPosition(h, 1, value), holds ? 0 : KTX_ERR_BAD_VALUE) << value;
            if (holds) expected = value;
            const KtxAxisSnapshot s = Snapshot(c.controller, 1);
            EXPECT_EQ(s.commandPosition, expected);
            EXPECT_EQ(s.actualPosition, expected);
        }
        clock.now += 1000;
        double position = 0.0, error = 1.0;
        EXPECT_EQ(api->GetPosition(h, 1, &position), 0);
        EXPECT_EQ(api->GetFollowingError(h, 1, &error), 0);
        EXPECT_EQ(position, expected);
        EXPECT_EQ(error, 0.0);
        EXPECT_FALSE(Holds(h, 1, KTX_COND_FAULT));
        EXPECT_EQ(Holds(h, 1, KTX_COND_ENABLED), c.enabled);
        EXPECT_FALSE(Snapshot(c.controller, 1).moving);
    }
}

TEST_F(AxisTest, SetPositionRedefinesWithoutMoving) {
    const std::int16_t h = OpenReady(0, KTX_MODE_JOG);
    Jog(h, 1, 100000.0);
    clock.now += 500;
    Jog(h, 1, 0.0);
    clock.now += 500;
    ASSERT_EQ(api->SetPosition(h, 1, 0.0), 0);
    clock.now += 100;
    double position = 1.0, error = 1.0;
    api->GetPosition(h, 1, &position);
    api->GetFollowingError(h, 1, &error);
    EXPECT_EQ(position, 0.0);
    EXPECT_EQ(error, 0.0);
}

}  // namespace
