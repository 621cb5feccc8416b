// The controllers file, and the interface speed it sets, timed on the driven clock.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/ketrix/simulator_fixture.h"

namespace {

using ConfigurationTest = SimulatorTest;

std::int16_t AxisCount(const KtxApi* api, std::int16_t h) {
    unsigned char record[KTX_CONFIG_RECORD_SIZE] = {};
    EXPECT_EQ(api->GetConfiguration(h, record), 0);
    std::int16_t count = 0;
    std::memcpy(&count, record + KTX_CONFIG_AXIS_COUNT_OFFSET, sizeof count);
    return count;
}

// Milliseconds that `reads` position reads of axis 1 take on the driven clock.
std::uint32_t TimeReads(const KtxApi* api, DrivenHost& clock, std::int16_t h, int reads) {
    const std::uint32_t t0 = clock.now;
    double p = 0.0;
    for (int i = 0; i < reads; ++i) EXPECT_EQ(api->GetPosition(h, 1, &p), 0);
    return clock.now - t0;
}

TEST_F(ConfigurationTest, WithoutAFileTheBuiltInPairIsInstalled) {
    EXPECT_STREQ(KetrixConfigurationDiagnostics(), "");
    EXPECT_EQ(std::string(KetrixConfigurationPath()), (folder / "controllers.ini").string());
    ASSERT_EQ(api->ControllerCount(), 2);
    KtxControllerInfo info{};
    api->ControllerAt(0, &info);
    EXPECT_EQ(info.number, 0);
    EXPECT_EQ(info.axisCount, 4);
    api->ControllerAt(1, &info);
    EXPECT_EQ(info.number, 1);
    EXPECT_EQ(info.axisCount, 2);

    const std::int16_t servo = api->Open(0, KTX_OPEN_DEFAULT, "");
    const std::int16_t stepper = api->Open(1, KTX_OPEN_DEFAULT, "");
    EXPECT_EQ(AxisCount(api, servo), 4);
    EXPECT_EQ(AxisCount(api, stepper), 2);
}

TEST_F(ConfigurationTest, AGoodFileAddsAndReplacesControllers) {
    WriteConfiguration(R"(# test rigs
[controller 1]
model = Replaced stepper
axes = 3

[controller 2]        ; a single axis
model = One-axis stand
axes = 1
max_velocity = 5000
following_error_limit = 0

[controller 5]
axes = 2
read_delay_ms = 15
acceleration = 1e5
[controller 5 axis 2]
max_velocity = 2500.5
soft_limit_low = -10
soft_limit_high = +10

[controller 7]
open_error = -11
)");
    Restart();
    EXPECT_STREQ(KetrixConfigurationDiagnostics(), "");
    ASSERT_EQ(api->ControllerCount(), 5);
    const std::int16_t numbers[] = {0, 1, 2, 5, 7};
    for (std::int16_t i = 0; i < 5; ++i) {
        KtxControllerInfo info{};
        ASSERT_EQ(api->ControllerAt(i, &info), 0);
        EXPECT_EQ(info.number, numbers[i]);
        if (info.number == 1) {
            EXPECT_STREQ(info.model, "Replaced stepper");
        }
        if (info.number == 5) {
            EXPECT_EQ(info.readDelayMs, 15u);
        }
    }

    EXPECT_EQ(AxisCount(api, api->Open(1, KTX_OPEN_DEFAULT, "")), 3);
    const std::int16_t one = api->Open(2, KTX_OPEN_DEFAULT, "");
    EXPECT_EQ(AxisCount(api, one), 1);
    KtxAxisParameters p{};
    ASSERT_EQ(api->GetAxisParameters(one, 1, &p), 0);
    EXPECT_EQ(p.maxVelocity, 5000.0);
    EXPECT_EQ(p.followingErrorLimit, 0.0);

    const std::int16_t five = api->Open(5, KTX_OPEN_DEFAULT, "");
    api->GetAxisParameters(five, 1, &p);
    EXPECT_EQ(p.acceleration, 1e5);
    EXPECT_EQ(p.maxVelocity, 1e6) << "unset keys keep the servo's values";
    api->GetAxisParameters(five, 2, &p);
    EXPECT_EQ(p.acceleration, 1e5) << "controller keys reach every axis";
    EXPECT_EQ(p.maxVelocity, 2500.5);
    EXPECT_EQ(p.softLimitHigh, 10.0);

    EXPECT_EQ(api->Open(7, KTX_OPEN_DEFAULT, ""), KTX_ERR_DRIVER_NOT_LOADED);
}

// A bad line is skipped; a value that cannot be taken never becomes a default: its controller is
// not installed.
TEST_F(ConfigurationTest, BadLinesAreReportedWithTheirNumberAndSkipped) {
    WriteConfiguration(
        "axes = 2\n"               // 1: before any section
        "[controller 3]\n"         // 2
        "axes = 2\n"               // 3
        "read_delay_ms = fast\n"   // 4: not a number: controller 3 not installed
        "max_velocity = 1,5\n"     // 5: not a number in the C locale
        "colour = blue\n"          // 6: unknown key
        "just words\n"             // 7: no '='
        "axes = 9\n"               // 8: set again: line 3 counts
        "[controller 3 axis 4]\n"  // 9: beyond the axis count
        "max_velocity = 1\n"       // 10
        "[controler 4]\n"          // 11: misspelt section
        "axes = 1\n"               // 12: belongs to the misspelt section
        "[controller 6]\n"         // 13
        "soft_limit_low = 5\n"     // 14
        "soft_limit_high = -5\n"   // 15: inconsistent: controller 6 dropped
        "[controller 0]\n"         // 16
        "open_error = 4\n"         // 17: not negative
        "\x01\x02\xff garbage\n"   // 18
        "[controller 7]\n"         // 19
        "axes = 3\n"               // 20
        "[controller 8]\n"         // 21
        "axes = two\n");           // 22: not a number: controller 8 not installed
    Restart();
    const std::string d = KetrixConfigurationDiagnostics();
    const std::string file = (folder / "controllers.ini").string();
    for (int line : {1, 4, 5, 6, 7, 8, 9, 11, 13, 17, 18, 22}) {
        EXPECT_NE(d.find(file + ":" + std::to_string(line) + ": "), std::string::npos)
            << "line " << line << " in:\n"
            << d;
    }
    for (int line : {2, 3, 10, 12, 14, 15, 16, 19, 20, 21}) {
        EXPECT_EQ(d.find(file + ":" + std::to_string(line) + ": "), std::string::npos)
            << "line " << line << " in:\n"
            << d;
    }

    EXPECT_NE(d.find(file + ":22: axes: must be a whole number 1 to 8; controller 8 not installed"),
              std::string::npos)
        << d;

    // What was good still applies, and the built-ins stay.
    EXPECT_EQ(AxisCount(api, api->Open(7, KTX_OPEN_DEFAULT, "")), 3);
    EXPECT_EQ(api->Open(3, KTX_OPEN_DEFAULT, ""), KTX_ERR_NO_CONTROLLER);
    EXPECT_EQ(api->Open(8, KTX_OPEN_DEFAULT, ""), KTX_ERR_NO_CONTROLLER);
    EXPECT_EQ(api->Open(4, KTX_OPEN_DEFAULT, ""), KTX_ERR_NO_CONTROLLER);
    EXPECT_EQ(api->Open(6, KTX_OPEN_DEFAULT, ""), KTX_ERR_NO_CONTROLLER);
    EXPECT_EQ(AxisCount(api, api->Open(0, KTX_OPEN_DEFAULT, "")), 4);
}

// The file is INI text with the program's shared rules: any line end, a byte-order mark, names
// in any case, comments after a blank, and the first of two equal keys counts.
TEST_F(ConfigurationTest, TheFileFollowsTheSharedIniTextRules) {
    WriteConfiguration(
        "\xEF\xBB\xBF[Controller 2]\r"    // 1
        "Model = Old stand ; renamed\r"   // 2
        "AXES = 3\r\n"                    // 3
        "axes = 1\n"                      // 4: set again
        "[controller 2 Axis 3]\r"         // 5
        "Max_Velocity = 2500 # slow\r");  // 6
    Restart();
    const std::string d = KetrixConfigurationDiagnostics();
    const std::string file = (folder / "controllers.ini").string();
    EXPECT_EQ(d, file + ":4: axes: set again; line 3 counts\n");
    KtxControllerInfo info{};
    ASSERT_EQ(api->ControllerAt(2, &info), 0);
    EXPECT_STREQ(info.model, "Old stand");
    const std::int16_t h = api->Open(2, KTX_OPEN_DEFAULT, "");
    EXPECT_EQ(AxisCount(api, h), 3);
    KtxAxisParameters p{};
    ASSERT_EQ(api->GetAxisParameters(h, 3, &p), 0);
    EXPECT_EQ(p.maxVelocity, 2500.0);
}

TEST_F(ConfigurationTest, AnUnreadableFileIsReportedAndTheBuiltInsServe) {
    std::filesystem::create_directory(folder / "controllers.ini");
    Restart();
    EXPECT_NE(std::string(KetrixConfigurationDiagnostics()).find("cannot be read"),
              std::string::npos);
    EXPECT_EQ(api->ControllerCount(), 2);
}

TEST_F(ConfigurationTest, FiftyReadsFitInHalfASecondUnlessTheInterfaceIsSlow) {
    WriteConfiguration("[controller 3]\naxes = 2\nread_delay_ms = 15\n");
    Restart();
    const std::int16_t fast = api->Open(0, KTX_OPEN_DEFAULT, "");
    EXPECT_LE(TimeReads(api, clock, fast, 50), 500u);

    const std::int16_t slow = api->Open(3, KTX_OPEN_DEFAULT, "");
    EXPECT_EQ(TimeReads(api, clock, slow, 50), 750u);

    ASSERT_EQ(KetrixSetExtraReadDelay(0, 11), 0);
    EXPECT_EQ(TimeReads(api, clock, fast, 50), 550u);
    KetrixClearFaults();
    EXPECT_LE(TimeReads(api, clock, fast, 50), 500u);
}

}  // namespace

namespace {

// Every number from 0 to 32767: one more controller than a 16-bit count can say.
TEST_F(ConfigurationTest, AFileDeclaringEveryControllerNumberInstallsWhatTheCountCanSay) {
    std::string text;
    for (int n = 0; n <= INT16_MAX; ++n)
        text += "[controller " + std::to_string(n) + "]\naxes = 1\n";
    WriteConfiguration(text);
    Restart();

    ASSERT_EQ(api->ControllerCount(), INT16_MAX);
    EXPECT_NE(std::string(KetrixConfigurationDiagnostics())
                  .find("32768 controllers; only the 32767 with the lowest numbers are installed"),
              std::string::npos)
        << KetrixConfigurationDiagnostics();
    KtxControllerInfo last{};
    ASSERT_EQ(api->ControllerAt(INT16_MAX - 1, &last), 0);
    EXPECT_EQ(last.number, INT16_MAX - 1);
    EXPECT_EQ(api->Open(INT16_MAX, KTX_OPEN_DEFAULT, ""), KTX_ERR_NO_CONTROLLER);

    // Every installed controller opens, each under a handle of its own.
    std::vector<bool> taken(INT16_MAX + 1, false);
    for (int n = 0; n < INT16_MAX; ++n) {
        const std::int16_t h = api->Open(static_cast<std::int16_t>(n), KTX_OPEN_DEFAULT, "");
        ASSERT_GT(h, 0) << "controller " << n;
        ASSERT_FALSE(taken[static_cast<std::size_t>(h)]) << "controller " << n;
        taken[static_cast<std::size_t>(h)] = true;
        ASSERT_EQ(api->ControllerNumber(h), n);
    }
    EXPECT_EQ(api->Open(0, KTX_OPEN_DEFAULT, ""), KTX_ERR_IN_USE);
}

}  // namespace

namespace {

struct ExtremeValue {
    const char* text;
    bool mayInstall;  // false: beyond what an axis can hold, whatever the key
};

// Every axis key with values at and beyond the edges: a controller is installed only with values
// an axis can hold, and an installed one jogs, moves to a point and reads back finite values
// within the position range. Run on the sanitizer build, this also shows that no arithmetic on
// the values is undefined.
TEST_F(ConfigurationTest, ExtremeAxisValuesAreRefusedOrRunFinite) {
    const ExtremeValue values[] = {
        {"1e15", true},     {"-1e15", true}, {"1.0000001e15", false}, {"-1e300", false},
        {"1e300", false},   {"nan", false},  {"inf", false},          {"-inf", false},
        {"4.9e-324", true}, {"-0", true},    {"1e-300", true},
    };
    for (int key = 0; key < KTX_AXIS_PARAMETER_COUNT; ++key) {
        for (const ExtremeValue& v : values) {
            const std::string line = std::string(KetrixAxisParameterName(key)) + " = " + v.text;
            SCOPED_TRACE(line);
            WriteConfiguration("[controller 5]\naxes = 1\n" + line + "\n");
            Restart();
            const std::int16_t h = api->Open(5, KTX_OPEN_DEFAULT, "");
            if (!v.mayInstall) {
                EXPECT_EQ(h, KTX_ERR_NO_CONTROLLER);
                EXPECT_STRNE(KetrixConfigurationDiagnostics(), "");
            }
            if (h <= 0) continue;

            KtxAxisParameters p{};
            ASSERT_EQ(api->GetAxisParameters(h, 1, &p), 0);
            EXPECT_EQ(*KetrixAxisParameterField(&p, key), std::strtod(v.text, nullptr));
            api->EnableAxis(h, 1, 1);
            api->SetOperatingMode(h, 1, 0, KTX_MODE_JOG);
            Jog(h, 1, 1e300);  // limited to the maximum
            clock.now += 60000;
            api->LearnPoint(h, 0, 0, KTX_LEARN_CURRENT);
            Jog(h, 1, 0.0);
            clock.now += 60000;
            api->SetOperatingMode(h, 1, 0, KTX_MODE_POINT);
            clock.now += 60000;
            api->MoveToPoint(h, 1, 0);
            clock.now += 60000;
            double position = 0.0, error = 0.0;
            ASSERT_EQ(api->GetPosition(h, 1, &position), 0);
            ASSERT_EQ(api->GetFollowingError(h, 1, &error), 0);
            EXPECT_LE(std::fabs(position), KTX_POSITION_LIMIT);
            EXPECT_TRUE(std::isfinite(error));
        }
    }
}

}  // namespace
