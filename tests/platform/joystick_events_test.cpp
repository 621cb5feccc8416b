// Joystick 1's readings at each capture poll become the capture window's messages.
#include "platform/joystick_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/joystick.h"
#include "platform/messages.h"

namespace {

// Short names for the button bits, used both in readings and in the expected wParams.
constexpr UINT B1 = DOZ_BUTTON1;
constexpr UINT B2 = DOZ_BUTTON2;

// A reading of a plugged stick; kGone, value-initialised, has its first field false, which the
// source takes as the stick lost.
JoystickReading At(UINT x, UINT y, UINT buttons = 0) {
    return {true, x, y, buttons};
}
const JoystickReading kGone{};

// Packs x into the low word and y into the high word, each cut to 16 bits.
LPARAM Pos(UINT x, UINT y) {
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

struct Expected {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Expected&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Expected& e) {
    return out << "{0x" << std::hex << e.message << ", 0x" << e.wParam << ", 0x" << e.lParam
               << std::dec << "}";
}

struct Poll {
    JoystickReading reading;
    std::vector<Expected> events;
};

// start and changedOnly both go to Start; the polls then follow in order.
struct Case {
    std::string name;
    bool changedOnly;
    JoystickReading start;
    std::vector<Poll> polls;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class JoystickEventsTest : public ::testing::TestWithParam<Case> {};

// Only what Next returns is checked, and all polls run on one source, since each is compared with
// the state the earlier ones left.
TEST_P(JoystickEventsTest, PollsBecomeMessages) {
    const Case& c = GetParam();
    JoystickEventSource source;
    source.Start(c.start, c.changedOnly);
    for (std::size_t i = 0; i < c.polls.size(); ++i) {
        std::vector<Expected> got;
        for (const JoystickEvent& e : source.Next(c.polls[i].reading)) {
            got.push_back({e.message, e.wParam, e.lParam});
        }
        EXPECT_EQ(got, c.polls[i].events) << "poll " << i;
    }
}

// A move carries the buttons now down. A button change carries each changed button's CHG bit with
// the new state, with presses and releases as separate messages after the move: B2 held, then B1
// alone, gives a move, a down with BUTTON1CHG|B1, then an up with BUTTON2CHG|B1. A loss posts
// LOST, then releases held buttons at the last known position. On return, nothing moves until the
// position differs from the one seen then.
const Case kCases[] = {
    {"StillStickReportsNothing", true, At(100, 200), {{At(100, 200), {}}, {At(100, 200), {}}}},
    {"MoveOnlyOnChange",
     true,
     At(100, 200),
     {{At(100, 300), {{MM_DOZ1MOVE, 0, Pos(100, 300)}}}, {At(100, 300), {}}}},
    {"EveryPollWithoutChangedOnly",
     false,
     At(100, 200),
     {{At(100, 200), {{MM_DOZ1MOVE, 0, Pos(100, 200)}}},
      {At(100, 200), {{MM_DOZ1MOVE, 0, Pos(100, 200)}}}}},
    {"ButtonsCarryChangeBitsStateAndPosition",
     true,
     At(7, 9),
     {{At(7, 9, B1 | B2),
       {{MM_DOZ1BUTTONDOWN, DOZ_BUTTON1CHG | DOZ_BUTTON2CHG | B1 | B2, Pos(7, 9)}}},
      {At(7, 9, B1), {{MM_DOZ1BUTTONUP, DOZ_BUTTON2CHG | B1, Pos(7, 9)}}}}},
    {"MoveFirstThenDownThenUp",
     true,
     At(0, 0, B2),
     {{At(65535, 1, B1),
       {{MM_DOZ1MOVE, B1, Pos(65535, 1)},
        {MM_DOZ1BUTTONDOWN, DOZ_BUTTON1CHG | B1, Pos(65535, 1)},
        {MM_DOZ1BUTTONUP, DOZ_BUTTON2CHG | B1, Pos(65535, 1)}}}}},
    {"ButtonsBeyondTheFourthAreNotReported", true, At(1, 1), {{At(1, 1, 0x10), {}}}},
    {"LossSaysSoAndReleasesHeldButtons",
     true,
     At(40000, 20000, B2),
     {{kGone, {{MM_DOZ1LOST, 0, 0}, {MM_DOZ1BUTTONUP, DOZ_BUTTON2CHG, Pos(40000, 20000)}}},
      {kGone, {}}}},
    {"LossWithNothingHeldIsOneEvent", false, At(5, 5), {{kGone, {{MM_DOZ1LOST, 0, 0}}}}},
    {"ReturnWaitsForTheNextMove",
     true,
     At(40000, 20000),
     {{kGone, {{MM_DOZ1LOST, 0, 0}}},
      {At(50000, 20000), {}},
      {At(50000, 20000), {}},
      {At(50001, 20000), {{MM_DOZ1MOVE, 0, Pos(50001, 20000)}}}}},
    {"ButtonsHeldOnReturnGoDown",
     true,
     At(1, 2, B1),
     {{kGone, {{MM_DOZ1LOST, 0, 0}, {MM_DOZ1BUTTONUP, DOZ_BUTTON1CHG, Pos(1, 2)}}},
      {JoystickReading{false, 3, 4, B1}, {}},  // a reading while gone says nothing
      {At(3, 4, B1), {{MM_DOZ1BUTTONDOWN, DOZ_BUTTON1CHG | B1, Pos(3, 4)}}}}},
    {"CaptureStartedWhileGoneReportsNoLoss",
     true,
     kGone,
     {{kGone, {}}, {At(9, 9), {}}, {At(9, 10), {{MM_DOZ1MOVE, 0, Pos(9, 10)}}}}},
};

// Each case's name becomes its test name, so names must stay unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Capture, JoystickEventsTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return param.param.name; });

}  // namespace
