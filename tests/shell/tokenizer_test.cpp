/*
 * Tests Tokenize, which cuts a line in place into arguments in zav.args. Blanks and commas
 * separate arguments, and two commas with nothing between them leave an empty (null) slot. A
 * quoted argument keeps a leading double quote, whichever quote opened it. count is the index of
 * the last argument and -1 for none, and rawLine keeps an unchanged copy of the line. The last
 * tests fill the slots and the store with the worst lines of each length.
 */
#include <cstring>
#include <string>
#include <vector>

#include "shell/arguments.h"
#include "shell_fixture.h"

namespace zav::testing {
namespace {

constexpr const char* kEmpty = "<empty>";

struct TokenizeCase {
  std::string line;
  int count;
  // A null slot, which the test cannot hold as a string.
  std::vector<std::string> tokens;  // kEmpty for an empty argument
};

class TokenizeTest : public ShellTest, public ::testing::WithParamInterface<TokenizeCase> {};

std::vector<std::string> Tokens(const ArgumentList& args) {
  std::vector<std::string> tokens;
  // count is an index, so the loop includes it; a count of -1 gives an empty list.
  for (int i = 0; i <= args.count; ++i) tokens.push_back(args.tokens[i] ? args.tokens[i] : kEmpty);
  return tokens;
}

TEST_P(TokenizeTest, CutsTheLineIntoArguments) {
  const TokenizeCase& c = GetParam();
  std::string line = c.line;
  Tokenize(zav, line.data());
  EXPECT_EQ(zav.args.count, c.count);
  EXPECT_EQ(Tokens(zav.args), c.tokens);
  // Every slot past the last argument must be null, not left over from an earlier line.
  for (int i = c.count + 1; i < ArgumentList::kSlots; ++i) ASSERT_EQ(zav.args.tokens[i], nullptr);
  EXPECT_EQ(Output(), "");
}

// A single trailing comma adds no argument, but two add an empty one. A quote starts a new
// argument even in the middle of a word, and the closing quote is dropped. An unclosed quote runs
// to the end of the line. Inside quotes, the other kind of quote and commas are kept.
INSTANTIATE_TEST_SUITE_P(
    Lines, TokenizeTest,
    ::testing::Values(
        TokenizeCase{"", -1, {}}, TokenizeCase{" \t\r\n\f ", -1, {}},
        TokenizeCase{"com 2", 1, {"com", "2"}}, TokenizeCase{"com 2\n", 1, {"com", "2"}},
        TokenizeCase{"key \"A1 B\"", 1, {"key", "\"A1 B"}},
        TokenizeCase{"key 'abc'", 1, {"key", "\"abc"}}, TokenizeCase{"key \"\"", 1, {"key", "\""}},
        TokenizeCase{"key ''", 1, {"key", "\""}},
        TokenizeCase{"echo \"x, 'y' z\" w", 2, {"echo", "\"x, 'y' z", "w"}},
        TokenizeCase{"echo 'say \"hi\"'", 1, {"echo", "\"say \"hi\""}},
        TokenizeCase{"key \"abc def", 1, {"key", "\"abc def"}},
        TokenizeCase{"fill 0,,10", 3, {"fill", "0", kEmpty, "10"}},
        TokenizeCase{"a,b", 1, {"a", "b"}}, TokenizeCase{"a , b", 1, {"a", "b"}},
        TokenizeCase{"a,,b", 2, {"a", kEmpty, "b"}}, TokenizeCase{"a, ,b", 2, {"a", kEmpty, "b"}},
        TokenizeCase{",a", 1, {kEmpty, "a"}}, TokenizeCase{"a,", 0, {"a"}},
        TokenizeCase{"a,,", 1, {"a", kEmpty}}, TokenizeCase{"ab\"cd\"", 1, {"ab", "\"cd"}},
        TokenizeCase{"ab'cd'ef", 2, {"ab", "\"cd", "ef"}}, TokenizeCase{"\"a\",b", 1, {"\"a", "b"}},
        TokenizeCase{"\"a\",,b", 2, {"\"a", kEmpty, "b"}},
        TokenizeCase{"\tHelp\tDIR\r\n", 1, {"Help", "DIR"}}));

TEST_F(ShellTest, OpeningSingleQuoteBecomesDoubleInTheLineButNotInTheRawCopy) {
  char line[] = "rem 'x' \"y\"\n";
  Tokenize(zav, line);
  // Only the opening quote is rewritten in the line; the closing ' stays.
  EXPECT_STREQ(line, "rem \"x' \"y\"\n");
  EXPECT_STREQ(zav.args.rawLine.data(), "rem 'x' \"y\"\n");
}

TEST_F(ShellTest, EachTokenizeReplacesTheWholeList) {
  char first[] = "a b c d";
  Tokenize(zav, first);
  char second[] = "x";
  Tokenize(zav, second);
  EXPECT_EQ(zav.args.count, 0);
  EXPECT_STREQ(zav.args.Arg(0), "x");
  EXPECT_EQ(zav.args.tokens[1], nullptr);
  // Arg reads a null slot as an empty string.
  EXPECT_STREQ(zav.args.Arg(1), "");
}

// The lines that need the most slots and store for their length still fit
// without loss when they are as long as a prompt or terminal line.
struct WorstLine {
  std::string unit;  // repeated to the length
  size_t length;
  int count;
};

class TokenizerBoundsTest : public ShellTest, public ::testing::WithParamInterface<WorstLine> {};

TEST_P(TokenizerBoundsTest, LongestLinesFitTheStores) {
  const WorstLine& c = GetParam();
  std::string line;
  while (line.size() < c.length) line += c.unit;
  line.resize(c.length);
  std::string copy = line;
  Tokenize(zav, copy.data());
  EXPECT_EQ(zav.args.count, c.count);
  EXPECT_EQ(std::string(zav.args.rawLine.data()), line);
  const char* storeBegin = zav.args.store.data();
  const char* storeEnd = storeBegin + zav.args.store.size();
  for (int i = 0; i <= zav.args.count; ++i) {
    if (!zav.args.tokens[i]) continue;
    ASSERT_GE(zav.args.tokens[i], storeBegin);
    ASSERT_LT(zav.args.tokens[i] + std::strlen(zav.args.tokens[i]), storeEnd);
  }
}

// For example, "a " repeated to 189 characters holds 95 a's, so count is 94. 189 commas give an
// empty first slot and 188 more between them, with nothing after the last, so count is 188.
INSTANTIATE_TEST_SUITE_P(Lines, TokenizerBoundsTest,
                         ::testing::Values(WorstLine{",", 189, 188}, WorstLine{",", 200, 199},
                                           WorstLine{"a ", 189, 94}, WorstLine{"a,", 200, 99},
                                           WorstLine{"\"", 189, 94}, WorstLine{"'", 200, 99},
                                           WorstLine{"a\"", 189, 94}, WorstLine{"a'", 200, 99}));

// A line longer than any the shell reads loses its excess and nothing more.
TEST_F(ShellTest, OverlongLinesAreCutAtTheStores) {
  // Each unit stresses a different store: the slots, the token text, or quoted pieces.
  for (std::string unit : {",", "a ", "\"", "ab\""}) {
    std::string line;
    while (line.size() < 1000) line += unit;
    Tokenize(zav, line.data());
    EXPECT_LT(zav.args.count, ArgumentList::kSlots) << unit;
    EXPECT_GT(zav.args.count, 90) << unit;
    // The raw copy is cut to its buffer less one byte for the terminator.
    EXPECT_EQ(std::strlen(zav.args.rawLine.data()), ArgumentList::kRawBytes - 1u) << unit;
  }
}

}  // namespace
}  // namespace zav::testing
