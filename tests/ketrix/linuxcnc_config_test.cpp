// LinuxCNC machines in the controllers file: what a declaration gives, and what keeps one out.
#include <string>

#include <gtest/gtest.h>

#include "lib/ketrix/config/controllers_file.h"

namespace {

using ketrix::ControllerSetup;
using ketrix::Driver;
using ketrix::ParseControllers;

// The section header names controller 5, and "driver = LinuxCNC" is taken in mixed case. Axis
// count and per-axis limits come from three places: axis_names gives the count, controller-level
// keys give every axis, and a "[controller 5 axis 2]" section changes that one axis only.
TEST(LinuxCncConfigTest, ADeclarationGivesTheMachineAndItsAxes) {
    std::string diagnostics;
    const auto controllers = ParseControllers(
        "[controller 5]\n"
        "driver = LinuxCNC\n"
        "host = cnc.local\n"
        "port = 5008\n"
        "password = s3cret\n"
        "axis_names = x 1\n"
        "units_per_count = 0.01\n"
        "soft_limit_low = -5000\n"
        "[controller 5 axis 2]\n"
        "soft_limit_high = 800\n",
        "c.ini", diagnostics);
    // An empty report means every key was taken without complaint, not just that the controller
    // came through.
    EXPECT_EQ(diagnostics, "");
    ASSERT_EQ(controllers.size(), 1u);
    const ControllerSetup& c = controllers[0];
    EXPECT_EQ(c.driver, Driver::LinuxCnc);
    // No model key was given, so the model is built from host and port.
    EXPECT_EQ(c.model, "LinuxCNC machine at cnc.local:5008");
    EXPECT_EQ(c.linuxcnc.host, "cnc.local");
    EXPECT_EQ(c.linuxcnc.port, 5008);
    EXPECT_EQ(c.linuxcnc.password, "s3cret");
    // connect_password was not declared, so it takes this default.
    EXPECT_EQ(c.linuxcnc.connectPassword, "EMC");
    // Names are uppercased: "x" becomes "X", and "1" stays as it is.
    EXPECT_EQ(c.linuxcnc.axisNames, (std::vector<std::string>{"X", "1"}));
    EXPECT_EQ(c.linuxcnc.unitsPerCount, 0.01);
    // Two axes because axis_names names two and no axes key says otherwise.
    ASSERT_EQ(c.axes.size(), 2u);
    EXPECT_EQ(c.axes[0].softLimitLow, -5000.0);
    // Axis 2 still inherits the controller-wide low limit: its own section sets only the high one.
    EXPECT_EQ(c.axes[1].softLimitLow, -5000.0);
    EXPECT_EQ(c.axes[1].softLimitHigh, 800.0);
}

// The lines follow the header, so the header is c.ini:1 and the first line here is c.ini:2.
// Refusals of the whole controller are reported at the header; a bad value is reported at its own
// line.
struct Refusal {
    const char* lines;  // after "[controller 5]\n"
    const char* report;
};

// Each keeps controller 5 out, with a report on the line that says why.
const Refusal kRefusals[] = {
    {"driver = linuxcnc\n",
     "c.ini:1: controller 5 not installed: driver = linuxcnc needs axis_names"},
    {"driver = linuxcnc\naxis_names = X Y\naxes = 3\n",
     "c.ini:1: controller 5 not installed: axes = 3 but axis_names names 2"},
    {"driver = linuxcnc\naxis_names = X X\n", "c.ini:3: axis_names: must be 1 to 8"},
    {"driver = linuxcnc\naxis_names = X Q\n", "c.ini:3: axis_names: must be 1 to 8"},
    {"driver = linuxcnc\naxis_names = X\nport = 70000\n", "c.ini:4: port: must be"},
    {"driver = linuxcnc\naxis_names = X\nunits_per_count = 0\n", "c.ini:4: units_per_count: must"},
    {"driver = linuxcnc\naxis_names = X\npassword = two words\n",
     "c.ini:4: password: must be one word without blanks; controller 5 not installed"},
    {"driver = linuxcnc\naxis_names = X\nread_delay_ms = 5\n", "read_delay_ms is for simulated"},
    {"driver = plc\n",
     "c.ini:2: driver: must be simulator or linuxcnc; controller 5 not installed"},
    {"axes = 2\nhost = cnc.local\n",
     "c.ini:3: host: only for driver = linuxcnc; controller 5 not installed"},
    {"axes = two\n", "c.ini:2: axes: must be a whole number 1 to 8; controller 5 not installed"},
};

TEST(LinuxCncConfigTest, AValueThatCannotBeTakenKeepsTheControllerOut) {
    for (const Refusal& r : kRefusals) {
        std::string diagnostics;
        const auto controllers =
            ParseControllers(std::string("[controller 5]\n") + r.lines, "c.ini", diagnostics);
        // Streaming the lines names the failing case among the eleven.
        EXPECT_TRUE(controllers.empty()) << r.lines;
        // A substring match, so a report can be given by its start alone, as in "c.ini:4: port:
        // must be".
        EXPECT_NE(diagnostics.find(r.report), std::string::npos) << r.lines << diagnostics;
    }
}

// Both values contain "secret" and the first has a blank, which is refused. The report must
// therefore exist, yet must not quote either password.
TEST(LinuxCncConfigTest, APasswordIsNeverRepeatedInTheReport) {
    std::string diagnostics;
    ParseControllers(
        "[controller 5]\ndriver = linuxcnc\naxis_names = X\npassword = top secret\n"
        "connect_password = also secret\n",
        "c.ini", diagnostics);
    // Without this, an empty report would pass the check below trivially.
    EXPECT_NE(diagnostics, "");
    EXPECT_EQ(diagnostics.find("secret"), std::string::npos) << diagnostics;
}

}  // namespace
