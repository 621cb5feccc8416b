// The settings file: what an orderly close writes, what start-up reads back, and the reading and
// writing rules of every key, on the headless backend's in-memory files.
#include "settings/settings_file.h"

#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/resource_ids.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "tests/support/environment.h"
#include "tests/support/program_fixture.h"

namespace {

// The path ComposeIniPath must produce from the fixture's program path; SetUp asserts it. Every
// in-memory read and write below goes to this file.
constexpr const char* kPath = "/opt/doz/brisko.ini";

// Returns TRUE only for WM_INITDIALOG and leaves every other message unhandled. The driver's
// expectation does the work and ends the dialog.
INT_PTR QuietProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// The file's lines without the blank ones.
std::vector<std::string> Lines(const std::string& text) {
    // getline splits on '\n' only, so a '\r' would stay on its line. Blank lines are dropped so
    // comparisons ignore the spacing between sections.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// A German locale, whose decimal separator is a comma; made into a folder of the test's own with
// localedef when the system has none installed.
std::filesystem::path LocaleFolder() {
    return std::filesystem::temp_directory_path() /
           ("doz-settings-locale-" + std::to_string(getpid()));
}
// The installed locale is tried first. Failing that, localedef compiles one into a per-process
// temp folder. LOCPATH points there only for the second setlocale, because the loaded locale no
// longer needs it. The folder is removed here on failure, and by the caller after a success.
bool SetCommaLocale() {
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) return true;
    const auto folder = LocaleFolder();
    std::filesystem::create_directories(folder);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    // std::system gives 0 only when the shell command exits with status 0. Its output is discarded
    // so a missing localedef stays quiet.
    const int made = std::system(command.c_str());
    SetEnvironment("LOCPATH", folder.string());
    const bool set = made == 0 && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    UnsetEnvironment("LOCPATH");
    if (!set) std::filesystem::remove_all(folder);
    return set;
}

// What the dialog library was asked to save, and the settings file at that moment.
std::vector<std::int16_t> gSavedHandles;
// A snapshot of the file taken inside SaveAllAxes. It shows what had already been written before
// that call.
std::string gFileAtSave;

class SettingsFileTest : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        gSavedHandles.clear();
        gFileAtSave.clear();
        // A static copy of the library table, so the pointer handed to BindDialogLibrary stays
        // valid after SetUp returns. It is initialised once, and each SetUp reassigns SaveAllAxes
        // on that same copy.
        static PldApi recording = *PlonduLibrary();
        // The captureless lambda records each handle and the file text at that moment, then
        // reports 0.
        recording.SaveAllAxes = [](std::int16_t h, std::int32_t, std::int32_t,
                                   std::int32_t) -> std::int16_t {
            gSavedHandles.push_back(h);
            gFileAtSave = headless::FileText(kPath);
            return 0;
        };
        BindDialogLibrary(&recording);
        // The dialog library is bound before PldInit, so initialisation already goes through the
        // recording table.
        ASSERT_TRUE(PldInit());  // the main window's control classes
        // The tests below rely on gState.iniPath naming the same in-memory file as kPath.
        ComposeIniPath();
        ASSERT_STREQ(gState.iniPath, kPath);
    }

    // Runs `body` inside the main window, as start-up and the close see it.
    void InMainWindow(std::function<void(HWND)> body) {
        // If the driver never shows the window, the body never runs. The ASSERT on ran turns that
        // into a failure instead of a silent pass.
        bool ran = false;
        driver().ExpectDialog("MainDialog", [&](HWND window) {
            body(window);
            ran = true;
            // Ending with 0 makes DialogBoxParamA return 0, which the next line checks.
            EndDialog(window, 0);
        });
        ASSERT_EQ(DialogBoxParamA(nullptr, "MainDialog", nullptr, QuietProc, 0), 0);
        ASSERT_TRUE(ran) << "the main window never ran";
    }

    // Replaces the file's whole text, then reads one section into a zero-initialised record. The
    // defaults 1 and 4 are the X section's default axis and the axis count.
    static AxisSettings Load(const std::string& fileText, const char* section = "X Axis",
                             std::int16_t defaultAxis = 1, std::int16_t axisCount = 4) {
        headless::SetFileText(kPath, fileText);
        AxisSettings record{};
        LoadAxisSettings(kPath, section, record, defaultAxis, axisCount);
        return record;
    }
};

TEST_F(SettingsFileTest, FirstCloseWritesTheExampleFileAndStartUpReadsItBack) {
    // First run, no file: start-up reads every default; the driver's range then gave 32767.
    InMainWindow([&](HWND window) {
        RestoreWindowPosition(window);
        RestoreAutoInit(window);
        RestoreControllerId();
        // With no file yet, both axes take their defaults: X gets axis 1 and Flip 0, Y gets axis 2
        // and Flip 1.
        LoadBothAxes(4);
        EXPECT_FALSE(StoredCalibrated());
        for (AxisSettings* axis : {&gState.xAxis, &gState.yAxis}) {
            // Zero and range are set to 32767, so the written file shows these values rather than
            // the defaults 0 and 32768.
            axis->zero = 32767;
            axis->range = 32767;
        }
        EXPECT_EQ(headless::MenuCheckOf(window, IDM_AUTO_INIT), 0);

        // The saves run X, Y, then the window settings, which is the order of the sections in the
        // expected lines.
        EXPECT_TRUE(SaveAxisSettings(gState.iniPath, "X Axis", gState.xAxis));
        EXPECT_TRUE(SaveAxisSettings(gState.iniPath, "Y Axis", gState.yAxis));
        EXPECT_TRUE(SaveWindowSettings(window));
    });
    const std::vector<std::string> expected = {"[X Axis]",
                                               "Axis=1",
                                               "Display=0",
                                               "FastSpeed=500000.000000",
                                               "SlowSpeed=25000.000000",
                                               "MaxTravel=10000.000000",
                                               "MinTravel=-10000.000000",
                                               "DeadBand=2048",
                                               "Zero=32767",
                                               "Range=32767",
                                               "Flip=0",
                                               "[Y Axis]",
                                               "Axis=2",
                                               "Display=0",
                                               "FastSpeed=500000.000000",
                                               "SlowSpeed=25000.000000",
                                               "MaxTravel=10000.000000",
                                               "MinTravel=-10000.000000",
                                               "DeadBand=2048",
                                               "Zero=32767",
                                               "Range=32767",
                                               "Flip=1",
                                               "[Settings]",
                                               "XPos=100",
                                               "YPos=100",
                                               "ControllerID=0",
                                               "AutoInit=0"};
    EXPECT_EQ(Lines(headless::FileText(kPath)), expected);
    // Auto-Initialize is unchecked, so closing never calls the library's SaveAllAxes.
    EXPECT_TRUE(gSavedHandles.empty());

    // The next start-up reads the same records.
    const AxisSettings x = gState.xAxis;
    const AxisSettings y = gState.yAxis;
    gState.xAxis = {};
    gState.yAxis = {};
    LoadBothAxes(4);
    for (const auto& [read, written] : {std::pair{gState.xAxis, x}, std::pair{gState.yAxis, y}}) {
        EXPECT_EQ(read.axis, written.axis);
        EXPECT_EQ(read.display, written.display);
        EXPECT_EQ(read.fastSpeed, written.fastSpeed);
        EXPECT_EQ(read.slowSpeed, written.slowSpeed);
        EXPECT_EQ(read.maxTravel, written.maxTravel);
        EXPECT_EQ(read.minTravel, written.minTravel);
        EXPECT_EQ(read.deadBand, written.deadBand);
        EXPECT_EQ(read.zero, written.zero);
        EXPECT_EQ(read.range, written.range);
        EXPECT_EQ(read.flip, written.flip);
    }
}

TEST_F(SettingsFileTest, EachKeyReadsByItsRule) {
    using Field = std::function<double(const AxisSettings&)>;
    // Each Field returns double so one table can hold integer and real keys. Every integer value
    // in the table is exactly representable as a double.
    const Field axis = [](const AxisSettings& r) { return r.axis; };
    const Field display = [](const AxisSettings& r) { return r.display; };
    const Field fast = [](const AxisSettings& r) { return r.fastSpeed; };
    const Field minTravel = [](const AxisSettings& r) { return r.minTravel; };
    const Field deadBand = [](const AxisSettings& r) { return r.deadBand; };
    const Field zero = [](const AxisSettings& r) { return r.zero; };
    const Field range = [](const AxisSettings& r) { return r.range; };
    const Field flip = [](const AxisSettings& r) { return r.flip; };
    // 45 characters: a 1, 38 zeros, then 123456. The case expects 1e38, the value of the first 39
    // characters alone, so the digits after them do not count.
    const std::string long45 = "1" + std::string(38, '0') + "123456";
    struct Case {
        const char* section;
        std::string line;
        Field field;
        double expected;
    };
    // Worked examples: 65538 keeps its low 16 bits, 2, which is within the count of 4. 65535
    // becomes -1 and 65536 becomes 0, both below 1, so the section default applies. 0x10 reads as
    // 0 in base ten. DeadBand 70000 gives 70000-65536 = 4464, and 40000 gives -25536.
    const std::vector<Case> cases = {
        // Axis: low 16 bits, signed; above the axis count, or below 1 (no axis), gives the
        // section's default.
        {"X Axis", "Axis=5", axis, 1},
        {"Y Axis", "Axis=5", axis, 2},
        {"X Axis", "Axis=0", axis, 1},
        {"Y Axis", "Axis=-1", axis, 2},
        {"X Axis", "Axis=-3", axis, 1},
        {"X Axis", "Axis=65535", axis, 1},
        {"Y Axis", "Axis=65536", axis, 2},
        {"X Axis", "Axis=65538", axis, 2},
        {"X Axis", "Axis=+3", axis, 3},
        {"X Axis", "Axis=0x10", axis, 1},
        {"X Axis", "Axis=", axis, 1},
        {"X Axis", "Display=65537", display, 1},
        {"X Axis", "DeadBand=70000", deadBand, 4464},
        {"X Axis", "DeadBand=40000", deadBand, -25536},
        {"X Axis", "Flip=-1", flip, -1},  // all 32 bits
        {"X Axis", "Flip=4294967295", flip, 2147483647},
        {"Y Axis", "Zero=1", flip, 1},  // Flip missing: Y's default
        // Texts: the number at the start counts, the point is the separator.
        {"X Axis", "Zero=32000xyz", zero, 32000},
        {"X Axis", "Range=abc", range, 0},
        {"X Axis", "Range=", range, 0},
        {"X Axis", "Range=99999999999", range, 2147483647},
        {"X Axis", "Range=-99999999999", range, -2147483648.0},
        {"X Axis", "Zero=0x20", zero, 0},
        {"X Axis", "FastSpeed=1e5", fast, 100000.0},
        {"X Axis", "FastSpeed=" + long45, fast, 1e38},
        {"X Axis", "MinTravel=1,5", minTravel, 1.0},
        {"X Axis", "MinTravel=-2.25", minTravel, -2.25},
    };
    // Each case is a fresh file holding only the section header and one line, so every other key
    // takes its default.
    for (const Case& c : cases) {
        // X defaults to axis 1 and Y to axis 2, as start-up passes them.
        const std::int16_t defaultAxis = std::string(c.section) == "X Axis" ? 1 : 2;
        const AxisSettings record =
            Load(std::string("[") + c.section + "]\n" + c.line + "\n", c.section, defaultAxis, 4);
        // A present key without a leading number reads 0, not its default: Range=abc gives 0, not
        // 32768. Flip=4294967295 is clamped to INT32_MAX rather than wrapped to -1.
        EXPECT_EQ(c.field(record), c.expected) << c.section << ": " << c.line;
    }
}

// The numbers of the file and the dialog as strtod and strtol read them in the C locale, on
// every system alike: the project's own reading, not the C runtime's.
TEST(SettingsNumbers, RealsReadAsTheCLocalesStrtod) {
    // 401 digits, beyond the double range, so it reads as infinity. The next string is a fraction
    // below the smallest subnormal, so it reads as zero.
    const std::string longWhole = "1" + std::string(400, '0');            // 1e400: too large
    const std::string longFraction = "0." + std::string(400, '0') + "1";  // 1e-401: too small
    // The whole is 1.2e301, and the fraction .5 adds to it. The exponent scales the sum back to
    // 12.000…05, which rounds to 12.0. The long digit run must not overflow before the exponent
    // applies.
    const std::string longExact = "12" + std::string(300, '0') + ".5e-300";
    const struct {
        std::string text;
        double expected;
    } cases[] = {
        {" \t\n\v\f\r+2.5xyz", 2.5},
        {"-.5", -0.5},
        {"5.", 5.0},
        {"1e5", 1e5},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"0x1p4", 16.0},
        {"-0X.8", -0.5},
        {"0x", 0.0},
        {"0xg", 0.0},
        {"0x-1", 0.0},
        {"abc", 0.0},
        {"", 0.0},
        {"--1", 0.0},
        {"+-1", 0.0},
        {"1,5", 1.0},
        {"INF", HUGE_VAL},
        {"-infinity", -HUGE_VAL},
        {"1e400", HUGE_VAL},
        {"-1e400", -HUGE_VAL},
        {"1e-400", 0.0},
        {"0x1p-2000", 0.0},
        {"0x1p2000", HUGE_VAL},
        {"0.0001e-310", 1e-314},
        {"1e99999999999999999999", HUGE_VAL},
        {"1e-99999999999999999999", 0.0},
        {longWhole, HUGE_VAL},
        {"-" + longWhole, -HUGE_VAL},
        {longFraction, 0.0},
        {longExact, 12.0},
    };
    // EXPECT_EQ works for HUGE_VAL because infinities compare equal. NaN never compares equal, so
    // it is checked separately below.
    for (const auto& c : cases) EXPECT_EQ(ParseReal(c.text.c_str()), c.expected) << c.text;
    // What is not a number keeps its sign, and a zero too.
    EXPECT_TRUE(std::isnan(ParseReal("nan")));
    // signbit is the only way to see the sign. "-nan(123)" takes strtod's optional parenthesised
    // tail.
    EXPECT_TRUE(std::signbit(ParseReal("-nan(123)")));
    EXPECT_TRUE(std::signbit(ParseReal("-0")));
    // Underflow keeps the minus sign. The 0.0 cases above cannot show this, since -0.0 == 0.0.
    EXPECT_TRUE(std::signbit(ParseReal("-1e-400")));
}

TEST(SettingsNumbers, LongsReadAsStrtolHeldToThirtyTwoBits) {
    const struct {
        const char* text;
        std::int32_t expected;
    } cases[] = {
        {" \t+12abc", 12},
        {"-0", 0},
        {"--5", 0},
        {"- 5", 0},
        {"0x20", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"99999999999999999999999999", INT32_MAX},
        {"-99999999999999999999999999", INT32_MIN},
        {"", 0},
    };
    // Out-of-range text clamps to INT32_MIN or INT32_MAX instead of wrapping. A sign followed by
    // no digit, such as "--5" or "- 5", gives 0. Only base ten is read, so "0x20" stops after the
    // 0.
    for (const auto& c : cases) EXPECT_EQ(ParseLong(c.text), c.expected) << c.text;
}

// A file edited by hand: byte-order mark, CR LF, other case, blanks, garbage, the section split in
// two with a key set twice (the first counts), a comment after a value.
TEST_F(SettingsFileTest, HandEditedFileReadsAsItsFirstSettings) {
    // Section names and keys match in any case. Spaces around the key and value are allowed. "100
    // ; narrow" reads 100 because only the leading number counts. FastSpeed keeps 1500.5 over the
    // later 9. Zero -12 comes from the second X part, so that part still supplies keys not yet
    // set. Y's Zero=7 is never taken.
    const AxisSettings record = Load(
        "\xEF\xBB\xBF[x axis]\r\n"
        "this line means nothing\r\n"
        "  fastspeed = 1500.5 \r\n"
        "DeadBand=100 ; narrow\r\n"
        "[Y Axis]\r\n"
        "Zero=7\r\n"
        "[X AXIS]\r\n"
        "FastSpeed=9\r\n"
        "Zero=-12\r\n");
    EXPECT_EQ(record.fastSpeed, 1500.5);
    EXPECT_EQ(record.deadBand, 100);
    EXPECT_EQ(record.zero, -12);
    EXPECT_EQ(record.range, 32768);
}

TEST_F(SettingsFileTest, MissingFileGivesEveryDefault) {
    // An empty file gives X its defaults. The Y record is read from a path that has no file at
    // all.
    const AxisSettings x = Load("");
    headless::SetFileText(kPath, "");
    AxisSettings y{};
    LoadAxisSettings("/nowhere/brisko.ini", "Y Axis", y, 2, 4);
    EXPECT_EQ(x.axis, 1);
    EXPECT_EQ(y.axis, 2);
    for (const AxisSettings& r : {x, y}) {
        EXPECT_EQ(r.display, 0);
        EXPECT_EQ(r.fastSpeed, 500000.0);
        EXPECT_EQ(r.slowSpeed, 25000.0);
        EXPECT_EQ(r.maxTravel, 10000.0);
        EXPECT_EQ(r.minTravel, -10000.0);
        EXPECT_EQ(r.deadBand, 2048);
        // A missing Zero gives 0 and a missing Range gives 32768, while the fixture's close writes
        // 32767.
        EXPECT_EQ(r.zero, 0);
        EXPECT_EQ(r.range, 32768);
    }
    EXPECT_EQ(x.flip, 0);
    EXPECT_EQ(y.flip, 1);
}

TEST_F(SettingsFileTest, WritesUseTheFileFormats) {
    // A dead band read from 40000 goes back as its signed 16-bit value.
    AxisSettings record = Load("[X Axis]\nDeadBand=40000\n");
    record.fastSpeed = 2.5;
    // Reals are written with six decimals. 0.1234567 rounds to 0.123457. -0.0000004 keeps its sign
    // as -0.000000. 1e20, exact in a double, is written out in full digits.
    record.slowSpeed = 0.1234567;
    record.maxTravel = 1e20;
    record.minTravel = -0.0000004;
    // INT32_MIN is spelled this way because 2147483648 does not fit an int literal.
    record.zero = -2147483647 - 1;
    // The file is emptied so the output holds only the X section.
    headless::SetFileText(kPath, "");
    ASSERT_TRUE(SaveAxisSettings(kPath, "X Axis", record));
    const auto lines = Lines(headless::FileText(kPath));
    const std::vector<std::string> expected = {"[X Axis]",
                                               "Axis=1",
                                               "Display=0",
                                               "FastSpeed=2.500000",
                                               "SlowSpeed=0.123457",
                                               "MaxTravel=100000000000000000000.000000",
                                               "MinTravel=-0.000000",
                                               "DeadBand=-25536",
                                               "Zero=-2147483648",
                                               "Range=32768",
                                               "Flip=0"};
    EXPECT_EQ(lines, expected);
}

TEST_F(SettingsFileTest, NumbersIgnoreTheProcessLocale) {
    // The locale name is copied into a string before setlocale is called again, since later calls
    // may overwrite the returned text.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!SetCommaLocale())
        GTEST_SKIP() << "no de_DE.UTF-8 locale, and localedef could not make one";
    // The comma locale really is in force: the C library's own conversion stops at the point.
    const bool commaLocale = std::strtod("2.5", nullptr) == 2.0;
    const AxisSettings record = Load("[X Axis]\nFastSpeed=1234.75\nMinTravel=-0,5\n");
    const std::string written = FormatReal(2.5);
    // The previous locale is restored before any ASSERT, because a failing ASSERT returns early
    // and would otherwise leave the comma locale in force.
    std::setlocale(LC_ALL, previous.c_str());
    std::filesystem::remove_all(LocaleFolder());
    ASSERT_TRUE(commaLocale);
    EXPECT_EQ(record.fastSpeed, 1234.75);
    // The comma ends the number, so only "-0" is read.
    EXPECT_EQ(record.minTravel, -0.0);
    EXPECT_EQ(written, "2.500000");
}

TEST_F(SettingsFileTest, WindowSettingsFollowTheWindowAndTheCheckMark) {
    headless::SetFileText(kPath, "[Settings]\nXPos=7\nYPos=8\n");
    // controllerId is written back as it stands. hController is the handle SaveAllAxes must
    // receive.
    gState.controllerId = -2;
    gState.hController = 5;
    InMainWindow([&](HWND window) {
        // Minimised: the position stays as it was; AutoInit unchecked calls nothing.
        headless::SetIconic(window, true);
        EXPECT_TRUE(SaveWindowSettings(window));
        EXPECT_EQ(Lines(headless::FileText(kPath)),
                  (std::vector<std::string>{"[Settings]", "XPos=7", "YPos=8", "ControllerID=-2",
                                            "AutoInit=0"}));
        EXPECT_TRUE(gSavedHandles.empty());

        // Left beyond the screen's corner, Auto-Initialize checked: AutoInit is written first.
        headless::SetIconic(window, false);
        // Negative coordinates are written unchanged.
        SetWindowPos(window, HWND_NOTOPMOST, -4, -4, 0, 0, SWP_NOSIZE);
        ASSERT_TRUE(headless::SetMenuCheck(window, IDM_AUTO_INIT, true));
        EXPECT_TRUE(SaveWindowSettings(window));
        // One SaveAllAxes call is made, with handle 5. The snapshot shows AutoInit=1 was already
        // in the file at that moment.
        EXPECT_EQ(gSavedHandles, std::vector<std::int16_t>{5});
        EXPECT_NE(gFileAtSave.find("AutoInit=1"), std::string::npos);
    });
    EXPECT_EQ(Lines(headless::FileText(kPath)),
              (std::vector<std::string>{"[Settings]", "XPos=-4", "YPos=-4", "ControllerID=-2",
                                        "AutoInit=1"}));

    // The next start-up puts the window and the check mark back.
    headless::SetFileText(kPath, headless::FileText(kPath) + "ControllerID=65534\n");
    InMainWindow([&](HWND window) {
        RestoreWindowPosition(window);
        RestoreAutoInit(window);
        RECT rect{};
        GetWindowRect(window, &rect);
        EXPECT_EQ(rect.left, -4);
        EXPECT_EQ(rect.top, -4);
        EXPECT_EQ(headless::MenuCheckOf(window, IDM_AUTO_INIT), 1);
    });
    // Setting 9 first makes the restore visibly overwrite the value.
    gState.controllerId = 9;
    RestoreControllerId();
    EXPECT_EQ(gState.controllerId, -2);  // the first ControllerID line counts
}

// The mark goes with the zero and range it vouches for, written before it.
TEST_F(SettingsFileTest, CalibratedMarkIsOnlyEverWrittenAsOneWithTheZeroAndRange) {
    // The file starts with only [X Axis] and Axis=1, and no General section, so the mark reads as
    // absent.
    headless::SetFileText(kPath, "[X Axis]\nAxis=1\n");
    gState.xAxis.zero = 100;
    gState.xAxis.range = 5000;
    gState.yAxis.zero = -7;
    gState.yAxis.range = 70000;
    EXPECT_FALSE(StoredCalibrated());
    // Each axis's zero and range are added to its own section, and the existing Axis=1 line is
    // kept. Then Calibrated=1 goes under a new [General] section. A range of 70000 is written
    // whole.
    EXPECT_TRUE(MarkCalibrated());
    EXPECT_TRUE(StoredCalibrated());
    EXPECT_EQ(Lines(headless::FileText(kPath)),
              (std::vector<std::string>{"[X Axis]", "Axis=1", "Zero=100", "Range=5000", "[Y Axis]",
                                        "Zero=-7", "Range=70000", "[General]", "Calibrated=1"}));
}

TEST_F(SettingsFileTest, PathIsBesideTheProgramOrEmptyWhenItCannotFit) {
    // "/" plus 248 characters plus "/" is 250 characters. Adding brisko.ini, which is 10
    // characters, makes 260, one more than fits. folder249 plus brisko.ini makes 259, which fits.
    const std::string folder250 = "/" + std::string(248, 'd') + "/";  // 250 characters
    const std::string folder249 = "/" + std::string(247, 'd') + "/";
    // The name after the last '\' or '/' is replaced with brisko.ini. A bare program name with no
    // separator gives the bare file name.
    EXPECT_EQ(SettingsPathFor("C:\\Apps\\Jog\\jog.exe"), "C:\\Apps\\Jog\\brisko.ini");
    EXPECT_EQ(SettingsPathFor("/opt/doz.d/doz"), "/opt/doz.d/brisko.ini");
    EXPECT_EQ(SettingsPathFor("doz"), "brisko.ini");
    EXPECT_EQ(SettingsPathFor(folder249 + "doz"), folder249 + "brisko.ini");  // 259 characters
    EXPECT_EQ(SettingsPathFor(folder250 + "d"), "");

    // A program path that does not fit: no file is read or written.
    headless::SetModulePath(folder250 + std::string(20, 'p'));
    ComposeIniPath();
    EXPECT_STREQ(gState.iniPath, "");
    InMainWindow([&](HWND window) { EXPECT_FALSE(SaveWindowSettings(window)); });
    EXPECT_FALSE(SaveAxisSettings(gState.iniPath, "X Axis", gState.xAxis));
    EXPECT_FALSE(MarkCalibrated());
    EXPECT_FALSE(headless::FileExists(""));
    EXPECT_FALSE(headless::FileExists(folder250 + "brisko.ini"));
    LoadBothAxes(4);
    EXPECT_EQ(gState.yAxis.axis, 2);
    EXPECT_EQ(gState.yAxis.range, 32768);
}

}  // namespace
