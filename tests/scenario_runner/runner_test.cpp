// The scenario runner itself: what a script may say, what its checks accept, and that no script
// makes it crash, hang or leave files behind.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/program_state.h"
#include "lib/ketrix/simulator/simulator_faults.h"
#include "lib/ketrix/testing/recording_fake.h"
#include "platform/headless/headless.h"
#include "tests/support/environment.h"
#include "tools/scenario/isolate.h"
#include "tools/scenario/runner.h"
#include "tools/scenario/script.h"

namespace {

using ::testing::HasSubstr;

struct Outcome {
    std::string parseError;
    std::vector<std::string> trace;
    std::vector<std::string> errors;
    std::vector<std::string> failures;  // of the checks
};

// Parses, runs and checks an inline script named "t.scn".
Outcome RunText(const std::string& text) {
    Outcome out;
    const auto script = scenario::ParseScript("t.scn", text, out.parseError);
    if (!script) return out;
    scenario::ScratchFolder scratch;
    scenario::RunResult result = scenario::Run(*script, scratch.Path());
    out.trace = std::move(result.trace);
    out.errors = std::move(result.errors);
    out.failures = scenario::VerifyChecks(*script, out.trace);
    return out;
}

// Checks only, against a trace given as lines.
std::vector<std::string> Verify(const std::string& checks, const std::vector<std::string>& trace) {
    std::string error;
    const auto script = scenario::ParseScript("t.scn", checks, error);
    EXPECT_TRUE(script) << error;
    if (!script) return {"parse error"};
    return scenario::VerifyChecks(*script, trace);
}

std::string Repeat(const std::string& piece, int times, const std::string& separator = "") {
    std::string s;
    for (int i = 0; i < times; ++i) s += (i ? separator : "") + piece;
    return s;
}

// ---- Directives and check texts that are not understood are errors, with their line.

struct ParseCase {
    const char* name;
    const char* text;
    const char* error;  // the whole message
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseErrors : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseErrors, NameTheLineAndTheFault) {
    std::string error;
    EXPECT_FALSE(scenario::ParseScript("t.scn", GetParam().text, error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ParseErrors,
    ::testing::Values(
        ParseCase{"MisspeltNext", "start\n# CHECK: a\n# CHECK-NXT: b\n",
                  "t.scn:3: unknown directive 'CHECK-NXT:' (did you mean CHECK-NEXT:?)"},
        ParseCase{"NoColon", "# CHECK a\n",
                  "t.scn:1: unknown directive 'CHECK' (did you mean CHECK:?)"},
        ParseCase{"LowerCaseTail", "# CHECK-next: a\n",
                  "t.scn:1: unknown directive 'CHECK-next:' (did you mean CHECK-NEXT:?)"},
        ParseCase{"UnknownKind", "# CHECK-EMPTY:\n", "t.scn:1: unknown directive 'CHECK-EMPTY:'"},
        // A directive in another case or misspelt would otherwise be prose: a check that never
        // runs.
        ParseCase{"LowerCase", "start\n# check: a\n",
                  "t.scn:2: unknown directive 'check:' (did you mean CHECK:?)"},
        ParseCase{"MixedCaseNot", "#Check-Not: a\n",
                  "t.scn:1: unknown directive 'Check-Not:' (did you mean CHECK-NOT:?)"},
        ParseCase{"LowerCaseWithoutColon", "# check-same a\n",
                  "t.scn:1: unknown directive 'check-same' (did you mean CHECK-SAME:?)"},
        ParseCase{"LowerCaseUnknownKind", "# check-empty:\n",
                  "t.scn:1: unknown directive 'check-empty:'"},
        ParseCase{"Swapped", "# CHEKC: a\n",
                  "t.scn:1: unknown directive 'CHEKC:' (did you mean CHECK:?)"},
        ParseCase{"LetterLeftOut", "# CHCK: a\n",
                  "t.scn:1: unknown directive 'CHCK:' (did you mean CHECK:?)"},
        ParseCase{"LongerOneMisspeltInLowerCase", "# chekc-nxt: a\n",
                  "t.scn:1: unknown directive 'chekc-nxt:' (did you mean CHECK-NEXT:?)"},
        ParseCase{"AfterACommand", "start  # CHECK: a\n",
                  "t.scn:1: a check after a command: a check stands on a line of its own"},
        ParseCase{"MisspeltAfterACommand", "start # check-not: a\n",
                  "t.scn:1: a check after a command: a check stands on a line of its own"},
        ParseCase{"NextFirst", "# CHECK-NEXT: a\n",
                  "t.scn:1: CHECK-NEXT: without a CHECK: before it"},
        ParseCase{"SameAfterOnlyNot", "# CHECK-NOT: a\n# CHECK-SAME: b\n",
                  "t.scn:2: CHECK-SAME: without a CHECK: before it"},
        ParseCase{"EmptyText", "# CHECK:   \n", "t.scn:1: CHECK: empty check text"},
        ParseCase{"UnclosedRegex", "# CHECK: a {{b\n",
                  "t.scn:1: CHECK: '{{' without '}}' at column 3"},
        ParseCase{"EmptyRegex", "# CHECK-NOT: a{{}}\n",
                  "t.scn:1: CHECK-NOT: empty regex '{{}}' at column 2"},
        ParseCase{"UnterminatedQuote", "settings \"abc\n", "t.scn:1: unterminated quoted text"},
        ParseCase{"UnknownEscape", "settings \"a\\q\"\n", "t.scn:1: unknown escape \\q"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ParseErrors, BadRegexSaysWhy) {
    std::string error;
    EXPECT_FALSE(scenario::ParseScript("t.scn", "start\n# CHECK: x{{[a-}}\n", error));
    EXPECT_THAT(error, HasSubstr("t.scn:2: CHECK: bad regex in 'x{{[a-}}': "));
}

TEST(ParseErrors, OrdinaryCommentsAndEveryDirectiveAreAccepted) {
    std::string error;
    const auto script = scenario::ParseScript(
        "t.scn",
        "# a comment; CHECK: in the middle is prose\n# Check marks, checked: prose too\n"
        "# check that the lamp is on\n# Cheap: two slips from CHECK: is a word\n"
        "# Clear: Index 0\n# Checkout: out\nstart # a comment after a command\n"
        "# CHECK: a\n# CHECK-NEXT: b\n# CHECK-SAME: c\n# CHECK-NOT:d\n",
        error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->checks.size(), 4u);
    EXPECT_EQ(script->checks[3].kind, scenario::CheckKind::Not);
    EXPECT_EQ(script->checks[3].pattern.Text(), "d");
}

// ---- What the checks accept.

struct CheckCase {
    const char* name;
    const char* checks;
    std::vector<std::string> trace;
    const char* failure;  // a part of the one failure, or "" when the checks hold
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class Checks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Checks, HoldOrFailAsFileCheckWould) {
    const auto failures = Verify(GetParam().checks, GetParam().trace);
    if (std::string(GetParam().failure).empty()) {
        EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    } else {
        ASSERT_EQ(failures.size(), 1u) << ::testing::PrintToString(failures);
        EXPECT_THAT(failures[0], HasSubstr(GetParam().failure));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Traces, Checks,
    ::testing::Values(
        CheckCase{"NoChecksAtAll", "# just a comment\n", {"a"}, "t.scn: no CHECK lines"},
        CheckCase{"MatchInLaterLine", "# CHECK: a\n# CHECK: c\n", {"a", "b", "c"}, ""},
        CheckCase{"MatchNotInTheSameLineAgain",
                  "# CHECK: a\n# CHECK: a\n",
                  {"a a"},
                  "t.scn:2: CHECK: \"a\" not found after trace line 1"},
        CheckCase{"NextIsTheVeryNextLine",
                  "# CHECK: a\n# CHECK-NEXT: c\n",
                  {"a", "b", "c"},
                  "t.scn:2: CHECK-NEXT: \"c\" not in the next line, trace line 2: b"},
        CheckCase{"NextAtTheEnd", "# CHECK: a\n# CHECK-NEXT: c\n", {"a"}, "the trace ends"},
        // A CHECK-NOT before a CHECK-NEXT covers the rest of the previous match's line and the
        // next line up to the match.
        CheckCase{"NotBeforeNextInPreviousLine",
                  "# CHECK: a\n# CHECK-NOT: bad\n# CHECK-NEXT: c\n",
                  {"a bad", "c"},
                  "t.scn:2: CHECK-NOT: \"bad\" found at trace line 1"},
        CheckCase{"NotBeforeNextInNextLine",
                  "# CHECK: a\n# CHECK-NOT: bad\n# CHECK-NEXT: c\n",
                  {"a", "bad c"},
                  "CHECK-NOT: \"bad\" found at trace line 2"},
        CheckCase{"NotBeforeNextHolds",
                  "# CHECK: a\n# CHECK-NOT: bad\n# CHECK-NEXT: c\n",
                  {"bad a", "c bad"},
                  ""},
        CheckCase{"NotBetweenMatches",
                  "# CHECK: a\n# CHECK-NOT: x\n# CHECK: c\n",
                  {"a", "x", "c"},
                  "found at trace line 2"},
        CheckCase{"NotAfterTheLastMatch",
                  "# CHECK: a\n# CHECK-NOT: x\n",
                  {"x", "a", "b", "x"},
                  "found at trace line 4"},
        CheckCase{
            "NotFirst", "# CHECK-NOT: x\n# CHECK: a\n", {"b", "x a"}, "found at trace line 2"},
        CheckCase{"SameLaterInTheLine",
                  "# CHECK: a\n# CHECK-SAME: b\n# CHECK-NEXT: c\n",
                  {"a b", "c"},
                  ""},
        CheckCase{"SameNotBeforeThePreviousMatch",
                  "# CHECK: b\n# CHECK-SAME: a\n",
                  {"a b"},
                  "t.scn:2: CHECK-SAME: \"a\" not in the rest of the line, trace line 1: a b"},
        CheckCase{"NotBetweenSameMatches",
                  "# CHECK: a\n# CHECK-NOT: x\n# CHECK-SAME: b\n",
                  {"a x b"},
                  "found at trace line 1"},
        CheckCase{"RegexForAValueThatVaries",
                  "# CHECK: KtxSetVelocity(1, 1, {{[0-9]+\\.[0-9]{4}}}) = 0\n",
                  {"KtxSetVelocity(1, 1, 3.0426) = 0"},
                  ""},
        CheckCase{"RegexMismatch",
                  "# CHECK: KtxSetVelocity(1, 1, {{[0-9]+}}) = 0\n",
                  {"KtxSetVelocity(1, 1, 3.0426) = 0"},
                  "not found"},
        CheckCase{
            "OutsideBracesAllIsLiteral", "# CHECK: a.c (x) [y]* $\n", {"abc (x) y $"}, "not found"},
        CheckCase{"LiteralSpecialCharacters",
                  "# CHECK: a.c (x) [y]* $ \\d\n",
                  {"a.c (x) [y]* $ \\d"},
                  ""},
        CheckCase{"RegexEndingInABrace", "# CHECK: ={{[0-9]{2}}}}\n", {"=12}"}, ""},
        CheckCase{"TwoRegexes", "# CHECK: {{[A-Z]+}}-{{[0-9]+}}!\n", {"x AB-12!"}, ""},
        CheckCase{"RunawayRegexStops",
                  "# CHECK: {{(a|aa)+(b|c)}}\n",
                  {std::string(4000, 'a')},
                  "is too complex to match against trace line 1"}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- Lines the runner cannot run stop it with their line number and what is wrong.

struct LineCase {
    const char* name;
    std::string script;
    std::string error;  // the whole message
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class LineErrors : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineErrors, StopTheRunWithTheLine) {
    const Outcome out = RunText(GetParam().script + "\n# CHECK: >\n");
    ASSERT_EQ(out.parseError, "");
    ASSERT_FALSE(out.errors.empty()) << "the run went on";
    EXPECT_EQ(out.errors[0], GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, LineErrors,
    ::testing::Values(
        LineCase{"SumOverflows", "clock 9223372036854775807+1",
                 "t.scn:1: number out of range: '9223372036854775807+1'"},
        LineCase{"NumberTooBig", "clock 99999999999999999999",
                 "t.scn:1: number out of range: '99999999999999999999'"},
        LineCase{"ClockBelowZero", "clock -1",
                 "t.scn:1: number out of range: -1 (from 0 to 4294967295)"},
        LineCase{"ClockBeyond32Bits", "clock 4294967295+1",
                 "t.scn:1: number out of range: 4294967296 (from 0 to 4294967295)"},
        LineCase{"AxisCountBeyond16Bits", "fake axes 32768",
                 "t.scn:1: number out of range: 32768 (from -32768 to 32767)"},
        LineCase{"FieldBeyondItsType", "set xAxis.deadBand 40000",
                 "t.scn:1: number out of range: 40000 (from -32768 to 32767)"},
        LineCase{"EmptyTerm", "clock 1++2", "t.scn:1: not a number: '1++2'"},
        LineCase{"NotANumber", "clock soon", "t.scn:1: not a number: 'soon'"},
        LineCase{"UnknownCommand", "frobnicate", "t.scn:1: unknown command 'frobnicate'"},
        LineCase{"UnknownSubcommand", "library fake\nsim frob 1",
                 "t.scn:2: unknown sim command 'frob' (one of: controllers, fail, freeze, "
                 "ferror-offset, read-delay, slow-read, unresponsive, clear)"},
        LineCase{"TooFewArguments", "clock", "t.scn:1: usage: clock MS"},
        LineCase{"TooManyArguments", "fake open 1 2 3",
                 "t.scn:1: usage: fake open CONTROLLER RESULT"},
        LineCase{"OnOrOff", "fake status 1 1 maybe", "t.scn:1: expected on or off, not 'maybe'"},
        LineCase{"ConditionBeyondTheWord", "fake status 1 32 on",
                 "t.scn:1: a condition is a bit number from 0 to 31"},
        LineCase{"AfterMisspelt", "answer msgbox IDOK later 2",
                 "t.scn:1: expected 'after N', not 'later'"},
        LineCase{"DialogActionUnknown", "answer dialog ConfigDialog\n  press 1\nend",
                 "t.scn:1: line 2: dialog action: unknown command 'press'"},
        LineCase{"DialogWithoutEnd", "answer dialog ConfigDialog\n  escape",
                 "t.scn:1: 'answer dialog' without 'end'"},
        LineCase{"NoMainWindow", "click IDC_X_ON",
                 "t.scn:1: the main window is not open (use 'start')"},
        LineCase{"StartTwice", "start\nstart",
                 "t.scn:2: the program is already running (its main window is open)"},
        LineCase{"NoSuchMenuItem", "start\nmenu-mark 4242 on",
                 "t.scn:2: the main window's menu has no item 4242"},
        // A fault reaches only the simulator the script set up, never one left by an earlier run
        // in the process (found by fuzzing: the same script then ran differently a second time).
        LineCase{"FaultBeforeTheSimulator", "sim slow-read 3 2 1\nlibrary simulator",
                 "t.scn:1: no simulated controllers in use: 'library simulator' comes first"},
        LineCase{"FaultAfterGoingBackToTheFake",
                 "library simulator\nlibrary fake\nsim freeze 0 1 on",
                 "t.scn:3: no simulated controllers in use: 'library simulator' comes first"},
        LineCase{"ClearBeforeTheSimulator", "sim clear",
                 "t.scn:1: no simulated controllers in use: 'library simulator' comes first"},
        LineCase{"DumpBeforeTheSimulator", "dump axis 0 1\nlibrary simulator",
                 "t.scn:1: no simulated controllers in use: 'library simulator' comes first"},
        LineCase{"RawTextAddress", "start\nraw KTX_ERROR_MESSAGE -5 5",
                 "t.scn:2: raw cannot send KTX_ERROR_MESSAGE: its LPARAM is a text's address"},
        // Nor a fuzzed one: a LinuxCNC entry would connect to whatever answers at its address.
        LineCase{"NoRealMachine",
                 "sim controllers \"[controller 5]\\ndriver = LinuxCNC\\naxis_names = X\\n\"",
                 "t.scn:1: controller 5 is a machine, not a simulated controller: scripts never "
                 "reach a real machine"},
        LineCase{"SimulatorRefuses", "library simulator\nsim slow-read 0 0 5",
                 "t.scn:2: the simulator refused: code -9"},
        // The driven clock is walked timer by timer: 2^32 ms of a running program took longer
        // than any time-out.
        LineCase{"AdvanceBeyondAnHour", "start\nadvance 3600001",
                 "t.scn:2: an advance is at most 3600000 ms (an hour), not 3600001"},
        LineCase{"LargestAdvance", "start\nadvance 4294967295",
                 "t.scn:2: an advance is at most 3600000 ms (an hour), not 4294967295"}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- A dialog or message box nobody answered ends the run there, at the line that opened it,
// with the trace so far: a made-up answer would lead the program on.

struct UnansweredCase {
    const char* name;
    std::string script;
    std::string what;  // the error, after "t.scn:LINE: "
    int line;
};

void PrintTo(const UnansweredCase& c, std::ostream* os) {
    *os << c.name;
}

class Unanswered : public ::testing::TestWithParam<UnansweredCase> {};

TEST_P(Unanswered, EndsTheRunAtTheFirst) {
    const Outcome out = RunText(GetParam().script + "\nclick IDC_X_ON\n# CHECK: >\n");
    ASSERT_EQ(out.parseError, "");
    ASSERT_EQ(out.errors.size(), 1u) << ::testing::PrintToString(out.errors);
    EXPECT_EQ(out.errors[0], "t.scn:" + std::to_string(GetParam().line) + ": " + GetParam().what);
    ASSERT_FALSE(out.trace.empty());
    EXPECT_EQ(out.trace.back(), "ERROR: " + GetParam().what) << "the run went on";
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, Unanswered,
    ::testing::Values(
        // Start-up offers the selection again after each one that chose no controller that
        // opens: the run once went round that loop until the time-out.
        UnansweredCase{"SelectionAtStartUp", "fake open 0 0\nstart",
                       "unexpected dialog PldSelectController (no answer queued)", 2},
        UnansweredCase{"BoxAtStartUp", "fake open 0 -3\nfake error-text -3 \"Busy\"\nstart",
                       R"(unexpected message box "Doz": "Unable to open controller for the )"
                       R"(following reason:\n\nID  0  -  Busy\n")",
                       3},
        UnansweredCase{"AnswerLeftTheDialogOpen",
                       "fake open 0 0\nanswer dialog PldSelectController\n  dump\nend\nstart",
                       "the answer left dialog PldSelectController open", 5},
        // Inside a modal loop a later line opened: the error names that line.
        UnansweredCase{"BoxWhileAnotherIsOpen",
                       "start\nanswer msgbox IDNO after 1\nnotify -5 \"KtxGo\"\n"
                       "notify -6 \"KtxStop\"",
                       R"(unexpected message box "Doz": "KETRIX Function  'KtxStop()'  reported )"
                       R"(the following error:\n>> Error -6 <<\n\nDo you want to quit )"
                       R"(VirIrodi riva?")",
                       4}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- Scripts that once crashed or hung the runner.

TEST(Bounded, LongSumsAreAddedWithoutRecursion) {
    Outcome out = RunText("set hController " + Repeat("1", 30000, "+") +
                          "\ndump state hController\n# CHECK: state hController = 30000\n");
    EXPECT_TRUE(out.errors.empty()) << ::testing::PrintToString(out.errors);
    EXPECT_TRUE(out.failures.empty()) << ::testing::PrintToString(out.failures);

    out = RunText("clock " + Repeat("1", 200000, "+") + "\ndump clock\n# CHECK: clock 200000\n");
    EXPECT_TRUE(out.errors.empty()) << ::testing::PrintToString(out.errors);
    EXPECT_TRUE(out.failures.empty()) << ::testing::PrintToString(out.failures);
}

TEST(Bounded, ThousandsOfStartsStopAtTheSecond) {
    const Outcome out = RunText(Repeat("start\n", 5000) + "# CHECK: WinMain\n");
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_EQ(out.errors[0], "t.scn:2: the program is already running (its main window is open)");
}

TEST(Bounded, TheLargestAxisCountOpens) {
    const Outcome out = RunText(
        "fake axes 32767\nstart\n"
        "# CHECK: KtxSetOperatingMode(1, 1, 0, 4) = 0\n"
        "# CHECK: KtxSetOperatingMode(1, 32767, 0, 4) = 0\n"
        "# CHECK-NEXT: KtxErrorNotify(MainDialog, 1, -2) = 0\n");
    EXPECT_TRUE(out.errors.empty()) << ::testing::PrintToString(out.errors);
    EXPECT_TRUE(out.failures.empty()) << ::testing::PrintToString(out.failures);
}

TEST(Bounded, ARunawayTraceIsStopped) {
    const std::string text = "fake axes 32767\nstart\n# CHECK: start\n";
    std::string error;
    const auto script = scenario::ParseScript("t.scn", text, error);
    ASSERT_TRUE(script) << error;
    scenario::ScratchFolder scratch;
    const auto result = scenario::Run(*script, scratch.Path(), 1000);
    EXPECT_EQ(result.trace.size(), 1000u);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0], "t.scn:2: the trace passed 1000 lines: the run is stopped");
}

// A capture polling a still stick traces nothing: without a limit on the clock's advance in all,
// line after line of hour-long advances would deliver polls in silence (found by fuzzing). The
// last advance is the longest a line may ask for.
TEST(Bounded, AdvancingPastTheLimitIsStopped) {
    const std::string text =
        "start\ntimer stop\nadvance 30000\nadvance 30000\nadvance 3600000\n# CHECK: start\n";
    std::string error;
    const auto script = scenario::ParseScript("t.scn", text, error);
    ASSERT_TRUE(script) << error;
    scenario::ScratchFolder scratch;
    const auto result = scenario::Run(*script, scratch.Path(), 1000, 60000);
    ASSERT_EQ(result.errors.size(), 1u) << ::testing::PrintToString(result.errors);
    EXPECT_EQ(result.errors[0],
              "t.scn:5: the clock advanced more than 60000 ms in all: the run is stopped");
}

// A run that ends with the program still up leaves nothing for the next run (or a leak check
// between runs) to find: no window, no timer, no simulator.
TEST(Bounded, ARunLeavesNoWindowTimerOrSimulatorBehind) {
    const Outcome out = RunText("library simulator\nstart\nadvance 200\n# CHECK: KtxOpen\n");
    ASSERT_TRUE(out.parseError.empty()) << out.parseError;
    EXPECT_TRUE(out.failures.empty()) << ::testing::PrintToString(out.failures);
    EXPECT_TRUE(headless::LiveWindows().empty());
    EXPECT_TRUE(headless::Timers().empty());
    EXPECT_EQ(KetrixFreezeAxis(0, 1, 1), KTX_ERR_NO_CONTROLLER);
}

TEST(Bounded, ARunLeavesTheFakeAndTheProgramStateAsNew) {
    const Outcome out = RunText(
        "fake result KtxGetVelocity -3\nstart\nadvance 200\n"
        "# CHECK: KtxOpen\n");
    ASSERT_TRUE(out.parseError.empty()) << out.parseError;
    EXPECT_TRUE(out.failures.empty()) << ::testing::PrintToString(out.failures);
    const KtxRecordingFake& fake = KtxRecordingFake::Instance();
    EXPECT_TRUE(fake.Calls().empty()) << fake.Calls().size() << " calls kept";
    EXPECT_EQ(fake.ResultOf("KtxGetVelocity", 0), 0);
    EXPECT_STREQ(gState.iniPath, "");
}

// The about box's note, which the dialog library keeps from one call to the next, is the program's
// and goes with the run (found by fuzzing: a second run of one script showed the first's note).
TEST(Bounded, TheAboutNoteOfOneRunIsNotShownInTheNext) {
    const std::string about = "answer dialog PldAboutBox\n  dump\n  click IDOK\nend\n";
    const Outcome first = RunText("start\n" + about +
                                  "menu IDM_ABOUT\n"
                                  "# CHECK: control 103 STATIC \"Settings are kept in {{.+}}\"\n");
    ASSERT_TRUE(first.parseError.empty()) << first.parseError;
    EXPECT_TRUE(first.errors.empty()) << ::testing::PrintToString(first.errors);
    EXPECT_TRUE(first.failures.empty()) << ::testing::PrintToString(first.failures);
    const Outcome second =
        RunText("start\n" + about + "pld about\n# CHECK: control 103 STATIC \"\"\n");
    ASSERT_TRUE(second.parseError.empty()) << second.parseError;
    EXPECT_TRUE(second.errors.empty()) << ::testing::PrintToString(second.errors);
    EXPECT_TRUE(second.failures.empty()) << ::testing::PrintToString(second.failures);
}

// ---- A run in a child: whatever happens to it, nothing is left behind. On Windows the child is
// the test program started again, for this test alone (tests/support/test_main.cpp), so what a
// test does before RunIsolated happens again in the child.

scenario::IsolatedResult RunIsolatedHere(
    const std::function<int(const std::filesystem::path& scratch)>& body, int timeoutMs) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    SetEnvironment("DOZ_CHILD_TEST", std::string(test->test_suite_name()) + "." + test->name());
    const scenario::IsolatedResult result = scenario::RunIsolated(body, timeoutMs);
    UnsetEnvironment("DOZ_CHILD_TEST");
    return result;
}

// Ends the child as a crash would: by a signal here, by an abort on Windows, where the runner ends
// its child with an exception code (an abort in the old runtime would read as exit status 3).
#ifdef _WIN32
constexpr int kCrashStatus = static_cast<int>(0xC0000409u);
[[noreturn]] void Crash() {
    std::abort();
}
#else
constexpr int kCrashStatus = SIGKILL;
[[noreturn]] void Crash() {
    std::raise(SIGKILL);
    std::abort();
}
#endif

TEST(Isolated, ExitStatusPassesThroughAndTheFolderGoes) {
    const auto result = RunIsolatedHere(
        [&](const std::filesystem::path& scratch) {
            std::ofstream(scratch / "axes.ini") << "left behind?";
            return std::filesystem::exists(scratch / "axes.ini") ? 7 : 0;
        },
        0);
    EXPECT_EQ(result.end, scenario::IsolatedResult::End::Exited);
    EXPECT_EQ(result.status, 7);
}

TEST(Isolated, ACrashedRunLeavesNoFolder) {
    // The child says where its folder is in a file the environment names, the same in the child
    // on every system.
    constexpr char kMarker[] = "DOZ_RUNNER_TEST_MARKER";
    std::optional<scenario::ScratchFolder> outer;
    if (std::getenv(kMarker) == nullptr) {
        outer.emplace();
        SetEnvironment(kMarker, (outer->Path() / "marker").string());
    }
    const std::filesystem::path marker = std::getenv(kMarker);
    const auto result = RunIsolatedHere(
        [&](const std::filesystem::path& scratch) {
            std::ofstream(marker) << scratch.string();
            std::ofstream(scratch / "controllers.ini") << "[controller 1]\n";
            Crash();
            return 0;
        },
        0);
    UnsetEnvironment(kMarker);
    EXPECT_EQ(result.end, scenario::IsolatedResult::End::Crashed);
    EXPECT_EQ(result.status, kCrashStatus);
    std::string scratch;
    std::getline(std::ifstream(marker), scratch);
    ASSERT_FALSE(scratch.empty()) << "the child never ran";
    EXPECT_FALSE(std::filesystem::exists(scratch)) << scratch;
}

TEST(Isolated, AHungRunIsStoppedAtItsTimeout) {
    const auto result = RunIsolatedHere(
        [](const std::filesystem::path&) {
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
            return 0;
        },
        200);
    EXPECT_EQ(result.end, scenario::IsolatedResult::End::TimedOut);
}

// ---- Every command is documented.

TEST(Commands, EachIsInTheGuideAndTheHelp) {
    std::ifstream file(DOZ_SOURCE_DIR "/docs/scenarios.md");
    ASSERT_TRUE(file) << "docs/scenarios.md";
    std::stringstream guide;
    guide << file.rdbuf();
    const std::string help = scenario::CommandHelp();
    std::vector<std::string> undocumented, unhelped;
    for (const std::string& name : scenario::CommandNames()) {
        if (guide.str().find("`" + name) == std::string::npos) undocumented.push_back(name);
        if (help.find("  " + name) == std::string::npos) unhelped.push_back(name);
    }
    EXPECT_THAT(undocumented, ::testing::IsEmpty());
    EXPECT_THAT(unhelped, ::testing::IsEmpty());
    EXPECT_GT(scenario::CommandNames().size(), 50u);
}

}  // namespace

namespace {

// A controllers file given to the simulator may name a LinuxCNC machine's passwords: the script
// is refused, and the echo of its line keeps them out of the trace.
TEST(RunnerTest, PasswordsInAControllersFileStayOutOfTheTrace) {
    const Outcome out = RunText(
        "sim controllers \"[controller 5]\\ndriver = linuxcnc\\naxis_names = X\\n"
        "password = hunter2\\nConnect_Password=swordfish\\n\"\n");
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_NE(out.errors[0].find("scripts never reach a real machine"), std::string::npos);
    EXPECT_EQ(out.errors[0].find("hunter2"), std::string::npos);
    bool echoed = false;
    for (const std::string& line : out.trace) {
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
        EXPECT_EQ(line.find("swordfish"), std::string::npos) << line;
        echoed = echoed || line.find("password = ****") != std::string::npos;
    }
    EXPECT_TRUE(echoed);
}

}  // namespace
