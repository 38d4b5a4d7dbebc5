/*
 * Tests the argument readers: ParseNumber, ParseDecimalLong, ParseOnOff, and the two abbreviation
 * matchers that command lookup relies on. ParseNumber reads hex by default and decimal when the
 * text ends in a dot, up to FFFFh. It prints its own messages and returns ok and a value.
 * ParseOnOff reads the argument list that Tokenize fills, so each of its cases tokenizes a line
 * first.
 */
#include <climits>
#include <string>

#include "shell/arguments.h"
#include "shell_fixture.h"

namespace zav::testing {
namespace {

// No line end: when both messages apply, they appear run together.
constexpr char kBad[] = "   Unable to convert number.";
constexpr char kLarge[] = "   Number entered that is greater than FFFFh.";

struct NumberCase {
  std::string text;
  bool ok;
  uint16_t value;  // checked only when ok
  std::string message;
};

class ParseNumberTest : public ShellTest, public ::testing::WithParamInterface<NumberCase> {};

// The test collects only what ParseNumber itself printed, since the fixture starts with empty
// output.
TEST_P(ParseNumberTest, ReadsHexOrDecimalWithItsMessages) {
  const NumberCase& c = GetParam();
  ParsedNumber n = ParseNumber(zav, c.text.c_str());
  EXPECT_EQ(n.ok, c.ok);
  if (c.ok) {
    EXPECT_EQ(n.value, c.value);
  }
  EXPECT_EQ(Output(), c.message);
}

// For example, "1f" is 1*16+15 = 31. "10000" is 65536 in hex, past FFFFh. "100." is decimal 100.
// "ff." fails because a decimal number takes only digits. An empty text fails silently. In
// "10000x", the bad character and the size are both reported.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseNumberTest,
    ::testing::Values(NumberCase{"1f", true, 31, ""}, NumberCase{"1F", true, 31, ""},
                      NumberCase{"FFFF", true, 65535, ""}, NumberCase{"0", true, 0, ""},
                      NumberCase{"0000ffff", true, 65535, ""},
                      NumberCase{"10000", false, 0, kLarge},
                      NumberCase{"123456789abcdef0123", false, 0, kLarge},
                      NumberCase{"100.", true, 100, ""}, NumberCase{"65535.", true, 65535, ""},
                      NumberCase{"65536.", false, 0, kLarge}, NumberCase{"12x", false, 0, kBad},
                      NumberCase{".", false, 0, kBad}, NumberCase{"1.2.", false, 0, kBad},
                      NumberCase{"ff.", false, 0, kBad}, NumberCase{"0x10", false, 0, kBad},
                      NumberCase{"-1", false, 0, kBad}, NumberCase{"+1", false, 0, kBad},
                      NumberCase{"1 ", false, 0, kBad}, NumberCase{"\"12", false, 0, kBad},
                      NumberCase{"", false, 0, ""},
                      NumberCase{"10000x", false, 0, std::string(kBad) + kLarge},
                      NumberCase{"99999x.", false, 0, std::string(kBad) + kLarge}));

struct DecimalCase {
  std::string text;
  int32_t value;
};

class DecimalLongTest : public ::testing::TestWithParam<DecimalCase> {};

// A free function with no context or output, so a plain parameterized test is enough.
TEST_P(DecimalLongTest, ReadsAsTheDecimalConversionDoes) {
  EXPECT_EQ(ParseDecimalLong(GetParam().text.c_str()), GetParam().value);
}

// Leading blanks are skipped and one sign is taken. Reading stops at the first non-digit, and text
// without digits gives 0. A value too large for 32 bits is clamped: twenty 9s give INT32_MAX, or
// INT32_MIN with a minus sign.
INSTANTIATE_TEST_SUITE_P(Texts, DecimalLongTest,
                         ::testing::Values(DecimalCase{"9600", 9600}, DecimalCase{"115200", 115200},
                                           DecimalCase{"  \t-5", -5}, DecimalCase{"+7x", 7},
                                           DecimalCase{"12.5", 12}, DecimalCase{"abc", 0},
                                           DecimalCase{"", 0}, DecimalCase{"-", 0},
                                           DecimalCase{"2147483647", INT32_MAX},
                                           DecimalCase{"99999999999999999999", INT32_MAX},
                                           DecimalCase{"-99999999999999999999", INT32_MIN}));

struct OnOffCase {
  std::string line;
  // The setting's state before the command; the result is the new state, or 2 for a refused
  // argument.
  int16_t current;
  int16_t result;
};

class ParseOnOffTest : public ShellTest, public ::testing::WithParamInterface<OnOffCase> {};

TEST_P(ParseOnOffTest, TogglesOrReadsItsArgument) {
  const OnOffCase& c = GetParam();
  std::string line = c.line;
  // ParseOnOff reads the arguments left by Tokenize, so the line is cut up first.
  Tokenize(zav, line.data());
  EXPECT_EQ(ParseOnOff(zav, c.current), c.result);
  EXPECT_EQ(Output(), c.result == 2 ? "   Illegal option, use ON or OFF.\n" : "");
}

// With no argument, the setting flips: 1 gives 0. "of" is accepted for off, but "o" could be
// either and is refused. Matching is case-sensitive, so "ON" fails. An empty argument (",,") or a
// quoted one also gives 2.
INSTANTIATE_TEST_SUITE_P(Lines, ParseOnOffTest,
                         ::testing::Values(OnOffCase{"dtr", 1, 0}, OnOffCase{"dtr", 0, 1},
                                           OnOffCase{"dtr on", 0, 1}, OnOffCase{"dtr on", 1, 1},
                                           OnOffCase{"dtr off", 1, 0}, OnOffCase{"dtr of", 1, 0},
                                           OnOffCase{"dtr off", 0, 0}, OnOffCase{"dtr o", 1, 2},
                                           OnOffCase{"dtr onn", 0, 2}, OnOffCase{"dtr ON", 0, 2},
                                           OnOffCase{"dtr ,,", 0, 2},
                                           OnOffCase{"dtr \"on\"", 0, 2}));

struct AbbreviationCase {
  std::string candidate;
  std::string name;
  int minimum;
  int16_t match;
  int16_t matchToBlank;
};

class AbbreviationTest : public ::testing::TestWithParam<AbbreviationCase> {};

// Both matchers are checked on every case, since they differ only where the candidate holds a
// blank.
TEST_P(AbbreviationTest, CandidateMustBeALongEnoughPrefix) {
  const AbbreviationCase& c = GetParam();
  EXPECT_EQ(MatchAbbreviation(c.candidate.c_str(), c.name.c_str(), c.minimum), c.match);
  EXPECT_EQ(MatchAbbreviationToBlank(c.candidate.c_str(), c.name.c_str(), c.minimum),
            c.matchToBlank);
}

// With a minimum of 2, "t" is too short and "times" is longer than the name. The ToBlank form
// compares only up to the first space, so "ti set" matches there alone. A tab does not end the
// word, so "tim\tx" matches neither. An empty candidate fails even with a minimum of 1.
INSTANTIATE_TEST_SUITE_P(
    Words, AbbreviationTest,
    ::testing::Values(
        AbbreviationCase{"ti", "time", 2, 1, 1}, AbbreviationCase{"time", "time", 2, 1, 1},
        AbbreviationCase{"t", "time", 2, 0, 0}, AbbreviationCase{"times", "time", 2, 0, 0},
        AbbreviationCase{"tx", "time", 2, 0, 0}, AbbreviationCase{"TI", "time", 2, 0, 0},
        AbbreviationCase{"ti set", "time", 2, 0, 1}, AbbreviationCase{"time 12", "time", 2, 0, 1},
        AbbreviationCase{"t set", "time", 2, 0, 0}, AbbreviationCase{"tim\tx", "time", 2, 0, 0},
        AbbreviationCase{"r", "random", 1, 1, 1}, AbbreviationCase{"", "random", 1, 0, 0}));

}  // namespace
}  // namespace zav::testing
