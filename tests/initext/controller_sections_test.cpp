// Section names and whole numbers of the controllers file and the axis store.
#include "lib/initext/controller_sections.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// controller holds the expected controller number, or nullopt when the whole name must be refused.
// Words match in any case, and tabs or runs of blanks separate them. A leading + or - sign is
// accepted. A trailing word, a misspelt word, a letter after the digits or a number too large for
// long all refuse the name.
TEST(ControllerSections, NamesGiveTheirNumbersAndAnythingElseNothing) {
    struct Case {
        const char* name;
        std::optional<long> controller;
        std::optional<long> axis;
    };
    const Case cases[] = {
        {"controller 3", 3, std::nullopt},
        {"Controller\t12  AXIS 2", 12, 2},
        {"controller +4 axis 1", 4, 1},
        {"controller -1", -1, std::nullopt},  // in range or not is the reader's call
        {"controller", std::nullopt, std::nullopt},
        {"controller 3 axis", std::nullopt, std::nullopt},
        {"controller 3 axes 1", std::nullopt, std::nullopt},
        {"controller 3 axis 1 more", std::nullopt, std::nullopt},
        {"controller 3x", std::nullopt, std::nullopt},
        {"controller 99999999999999999999", std::nullopt, std::nullopt},
        {"controler 3", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto section = initext::ParseControllerSection(c.name);
        // Whether controller has a value decides if any parse is expected. The controller and axis
        // numbers are checked only when it succeeded.
        ASSERT_EQ(section.has_value(), c.controller.has_value()) << c.name;
        if (!section) continue;
        EXPECT_EQ(section->controller, *c.controller) << c.name;
        EXPECT_EQ(section->axis, c.axis) << c.name;
    }
    // Round trip: a name built by ControllerSectionName must parse back to the same controller and
    // axis numbers.
    const auto written = initext::ParseControllerSection(initext::ControllerSectionName(7, 3));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->controller, 7);
    EXPECT_EQ(written->axis, 3);
}

// Both functions accept a string only when it is a number from its first byte to its last. A
// leading blank, trailing letters, a comma, hex, a bare sign, an out-of-range 1e999 and the empty
// string are all refused; WholeInteger also refuses a fraction.
TEST(ControllerSections, NumbersMustBeWhole) {
    EXPECT_EQ(initext::WholeReal("2500.5"), 2500.5);
    EXPECT_EQ(initext::WholeReal("+1e5"), 1e5);
    EXPECT_EQ(initext::WholeReal("-0.25"), -0.25);
    EXPECT_EQ(initext::WholeInteger("-11"), -11);
    for (const char* bad : {"", "+", "+-5", "1,5", "12.3x", " 1", "0x10", "1e999"}) {
        EXPECT_FALSE(initext::WholeReal(bad)) << bad;
    }
    for (const char* bad : {"", "1.5", "fast", "99999999999999999999"}) {
        EXPECT_FALSE(initext::WholeInteger(bad)) << bad;
    }
}

}  // namespace
