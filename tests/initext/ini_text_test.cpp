// The INI text rules every file of the program shares, as one table of reads and one of writes.
#include "lib/initext/ini_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <tuple>

namespace {

using namespace std::string_literals;

// text is a std::string, so cases built with the s suffix keep their embedded NUL bytes. A plain
// char array would stop at the first NUL.
struct ReadCase {
    const char* what;
    std::string text;
    const char* section;
    const char* key;
    std::optional<std::string> value;  // nothing: the key is not found
};

// The reads show which line end rule applies: a lone CR ends a line. For example, "A=1\r\r\n"
// reads as "A=1" ended by the first CR, followed by an empty line ended by CR LF.
const ReadCase kReads[] = {
    {"line feed ends a line", "[S]\nA=1\nB=2\n", "S", "B", "2"},
    {"CR LF ends a line", "[S]\r\nA=1\r\nB=2\r\n", "S", "B", "2"},
    {"a lone CR ends a line", "[S]\rA=1\rB=2\r", "S", "B", "2"},
    {"mixed line ends", "[S]\rA=1\r\nB=2\n", "S", "B", "2"},
    {"two CRs are a blank line after the value", "[S]\nA=1\r\r\nB=2\n", "S", "A", "1"},
    {"last line without a line end", "[S]\nA=1", "S", "A", "1"},
    {"a byte-order mark before the first section", "\xEF\xBB\xBF[S]\nA=1\n", "S", "A", "1"},
    {"names match without regard to case", "[x axis]\nfastspeed=1e5\n", "X Axis", "FastSpeed",
     "1e5"},
    {"blanks around names, the equals sign and values", " [ S ] \n\t A \t= \t1 5 \t\n", "S", "A",
     "1 5"},
    {"inner blanks of a section name count", "[X  Axis]\nA=1\n", "X Axis", "A", std::nullopt},
    {"comment lines start with ; or #", "[S]\n;A=8\n  # A=9\nA=1\n", "S", "A", "1"},
    {"a comment after a blank ends the value", "[S]\nA = 1 ; one\n", "S", "A", "1"},
    {"a comment after a blank ends a section line", "[S] # the first\nA=1\n", "S", "A", "1"},
    {"; or # inside a value are kept", "[S]\nA=a;b#c\n", "S", "A", "a;b#c"},
    {"a value in double quotes loses them", "[S]\nA=\"  x ; y \" ; note\n", "S", "A", "  x ; y "},
    {"an unmatched quote is kept", "[S]\nA=\"x\n", "S", "A", "\"x"},
    {"an empty value is a value", "[S]\nA=\nB=2\n", "S", "A", ""},
    {"the first of two keys counts", "[S]\nA=1\nA=2\n", "S", "A", "1"},
    {"sections of one name are one section", "[S]\nA=1\n[T]\nB=3\n[s]\nB=2\n", "S", "B", "2"},
    {"the first section's key counts", "[S]\nA=1\n[S]\nA=2\n", "S", "A", "1"},
    {"a NUL ends the line's text", "[S]\nA=ab\0cd\nB=2\n"s, "S", "A", "ab"},
    {"the line after a NUL still counts", "[S]\nA=ab\0B=3\nB=2\n"s, "S", "B", "2"},
    {"an unclosed section line opens no section", "[S]\n[T\nA=1\n", "S", "A", std::nullopt},
    {"a section line with text after it opens no section", "[S]\n[T] x\nA=1\n", "T", "A",
     std::nullopt},
    {"a key line needs an equals sign and a name", "[S]\nA\n=1\nB=2\n", "S", "A", std::nullopt},
    {"keys before the first section belong to none", "A=1\n[S]\n", "S", "A", std::nullopt},
    {"a missing section", "[S]\nA=1\n", "T", "A", std::nullopt},
    {"an empty text", "", "S", "A", std::nullopt},
};

// Found by GoogleTest through argument-dependent lookup, since it shares the type's namespace.
// Failures then print the case description rather than the raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.what;
}

class IniTextRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniTextRead, FindsTheValueTheRulesGive) {
    const ReadCase& c = GetParam();
    // Find returns nullopt only when the section or key is absent. An empty optional and an empty
    // string are different results.
    EXPECT_EQ(initext::Find(c.text, c.section, c.key), c.value);
}

struct WriteCase {
    const char* what;
    std::string text;
    const char* section;
    const char* key;
    const char* value;
    std::string expected;
};

// Each expected text is the whole file after one Set. Apart from the key's own line (and a line
// end added to an unterminated last line), every byte, including line ends, comments and a
// byte-order mark, must survive.
const WriteCase kWrites[] = {
    {"a missing file gets its section", "", "S", "A", "1", "[S]\nA=1\n"},
    {"an existing key keeps its place", "[S]\nA=1\nB=2\n", "s", "a", "3", "[S]\na=3\nB=2\n"},
    {"a new key goes after the section's last line", "[S]\nA=1\n\n[T]\nC=1\n", "S", "B", "2",
     "[S]\nA=1\nB=2\n\n[T]\nC=1\n"},
    {"a new section goes at the end after a blank line", "[S]\nA=1\n", "T", "B", "2",
     "[S]\nA=1\n\n[T]\nB=2\n"},
    {"comments and blank lines stay", "; top\n[S]\n# c\nA=1 ; old\n\n", "S", "A", "2",
     "; top\n[S]\n# c\nA=2\n\n"},
    {"CR LF line ends are kept", "[S]\r\nA=1\r\n", "S", "B", "2", "[S]\r\nA=1\r\nB=2\r\n"},
    {"lone CR line ends are kept", "[S]\rA=1\rB=2\r", "S", "A", "3", "[S]\rA=3\rB=2\r"},
    {"each line keeps its own line end", "[S]\r\nA=1\nB=2\r", "S", "B", "3", "[S]\r\nA=1\nB=3\r"},
    {"two trailing CRs stay two", "[S]\nA=1\r\r\n", "S", "A", "2", "[S]\nA=2\r\r\n"},
    {"two trailing CRs stay two when another key is set", "[S]\nA=1\r\r\n", "T", "B", "2",
     "[S]\nA=1\r\r\n[T]\nB=2\n"},
    {"a last line without a line end gets one", "[S]\nA=1", "S", "B", "2", "[S]\nA=1\nB=2\n"},
    {"the byte-order mark stays", "\xEF\xBB\xBF[S]\nA=1\n", "S", "A", "2",
     "\xEF\xBB\xBF[S]\nA=2\n"},
    {"the first of two keys changes", "[S]\nA=1\nA=2\n", "S", "A", "3", "[S]\nA=3\nA=2\n"},
    {"a key in a later section of the same name changes there", "[S]\nA=1\n[T]\n[S]\nB=2\n", "S",
     "B", "5", "[S]\nA=1\n[T]\n[S]\nB=5\n"},
    {"a line with a NUL is replaced whole", "[S]\nA=1\0x\nB=2\n"s, "S", "A", "3",
     "[S]\nA=3\nB=2\n"},
    {"text after a NUL on another line stays", "[S]\nC=1\0x\nB=2\n"s, "S", "B", "3",
     "[S]\nC=1\0x\nB=3\n"s},
    {"a value that would not read back is quoted", "", "S", "A", " x ; y", "[S]\nA=\" x ; y\"\n"},
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.what;
}

class IniTextWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniTextWrite, SetsOneKeyAndKeepsEveryOtherByte) {
    const WriteCase& c = GetParam();
    const auto written = initext::Set(c.text, c.section, c.key, c.value);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, c.expected);
    // Reading back proves that the written form, including any quoting Set added, gives back the
    // value passed in.
    EXPECT_EQ(initext::Find(*written, c.section, c.key), c.value);
}

// Builds a test name from the description: letters and digits are kept, and each run of other
// characters becomes one underscore, never a leading one. For example, "; or # inside a value are
// kept" becomes "or_inside_a_value_are_kept". A description ending in punctuation would keep a
// trailing underscore.
std::string CaseName(const char* what) {
    std::string name;
    for (const char* p = what; *p; ++p) {
        // isalnum takes an unsigned char value. A negative char would be undefined behaviour, so
        // the cast comes first.
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += *p;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Rules, IniTextRead, ::testing::ValuesIn(kReads),
                         [](const auto& param) { return CaseName(param.param.what); });
INSTANTIATE_TEST_SUITE_P(Rules, IniTextWrite, ::testing::ValuesIn(kWrites),
                         [](const auto& param) { return CaseName(param.param.what); });

// Starting from empty text, each new section is appended after a blank line. The later X Axis key
// lands after that section's last key line, before the blank line that separates it from Y Axis.
TEST(IniText, WritesInOrderBuildTheFileSectionBySection) {
    std::string text;
    for (const auto& [section, key, value] : {std::tuple{"X Axis", "Axis", "1"},
                                              {"X Axis", "Display", "0"},
                                              {"Y Axis", "Axis", "2"},
                                              {"Settings", "XPos", "100"},
                                              {"X Axis", "Flip", "0"}}) {
        // value_or("refused") turns a refused Set into text that makes the final comparison fail,
        // rather than dereferencing an empty optional.
        text = initext::Set(text, section, key, value).value_or("refused");
    }
    EXPECT_EQ(text,
              "[X Axis]\nAxis=1\nDisplay=0\nFlip=0\n\n[Y Axis]\nAxis=2\n\n[Settings]\nXPos=100\n");
}

// The existing line "calibrated = 0" is rewritten as "Calibrated=1". It takes the caller's
// spelling and loses the blanks around the equals sign, while its CR LF end and every other line
// stay unchanged.
TEST(IniText, AnExistingKeyKeepsItsPlaceAndEveryOtherLineStays) {
    const std::string text =
        "; kept\r\n[general]\r\ncalibrated = 0\r\nother=x\r\n[Settings]\r\nXPos=3\r\n";
    EXPECT_EQ(initext::Set(text, "General", "Calibrated", "1"),
              "; kept\r\n[general]\r\nCalibrated=1\r\nother=x\r\n[Settings]\r\nXPos=3\r\n");
}

// Each value would change under the read rules if written bare: outer blanks are trimmed, " ;" and
// " #" start comments, and outer quotes are stripped. "\"q\"" would read back as q. Set must quote
// these so Find returns them unchanged.
TEST(IniText, ValuesOfAnyTextReadBackAsWritten) {
    for (const char* value :
         {"", " lead", "trail ", "a ; b", "a #b", "\"q\"", "\"", "x=y", "[S]"}) {
        const auto written = initext::Set("[S]\nA=0\n", "S", "A", value);
        ASSERT_TRUE(written) << value;
        EXPECT_EQ(initext::Find(*written, "S", "A"), value) << *written;
    }
}

// Set refuses to write, returning an empty optional, when the text could not hold the name or
// value on one line or would read back differently. Examples are a line break in a value, a bare
// CR, an equals sign or a leading ";" in a key, a blank key, and "]" or a newline in a section
// name.
TEST(IniText, NamesAndValuesThatCannotBeStoredAreRefused) {
    const char* const text = "[S]\nA=1\n";
    EXPECT_FALSE(initext::Set(text, "S", "A", "1\n[T]\nB=2"));
    EXPECT_FALSE(initext::Set(text, "S", "A", "1\r2"));
    EXPECT_FALSE(initext::Set(text, "S", "A=B", "1"));
    EXPECT_FALSE(initext::Set(text, "S", "; A", "1"));
    EXPECT_FALSE(initext::Set(text, "S", " ", "1"));
    EXPECT_FALSE(initext::Set(text, "S]", "A", "1"));
    EXPECT_FALSE(initext::Set(text, "S\n", "A", "1"));
}

}  // namespace
