/*
 * Checks the HELP command's output. Plain help gives the name grid, and a named command gives its
 * entry with the function text wrapped after 55 characters. It also covers unknown and hidden
 * names and the paged HELP * listing that waits for a key. ShowCommandEntry returns how many lines
 * an entry took, which both the wrap cases and the page count rely on. Output is compared as whole
 * text, so blanks and the break byte at line starts matter.
 */
#include "shell/help_command.h"

#include <string>

#include "shell/help_grid.h"
#include "shell_fixture.h"

namespace zav::testing {
namespace {

TEST_F(ShellTest, HelpListsFiftyNamesInNineLines) {
  EXPECT_EQ(Dispatch("help\n"), 1);
  // With no name, the output is exactly the prepared grid from help_grid.h.
  EXPECT_EQ(Output(), kHelpGrid);
}

TEST_F(ShellTest, HelpWithANameShowsTheEntryWrappedAfterFiftyFiveCharacters) {
  Dispatch("help cd\n");
  EXPECT_EQ(Output(),
            "     name: CD\n"
            "    usage: cd [path]\n"
            " function: Show the current directory when no path is given, otherwise\n"
            "           change to that path and then show the new current directory.\n");
}

TEST_F(ShellTest, ForcedBreaksStartLinesWithTheBreakByte) {
  // The word is lower-cased before lookup. Each forced break starts a line with ten blanks and
  // then the break byte itself.
  Dispatch("help Part\n");
  EXPECT_EQ(Output(),
            "     name: Partition\n"
            "    usage: partition address\n"
            " function: Set the memory partition with the requested value.\n"
            "          \x08  QZ8300FP and its derivatives, partitions are:\n"
            "          \x08    0000 0800 1000 1800 2000 2800 3000 3800\n"
            "          \x08    4000 4800 5000 5800 6000 6800 7000 8000\n"
            "          \x08  QZ8301/2FP and its derivatives, partitions are:\n"
            "          \x08    0000 1000 2000 3000 4000 5000 6000 7000\n"
            "          \x08    8000 9000 A000 B000 C000 D000 E000 FFFF.\n");
  Dispatch("help ra\n");
  EXPECT_EQ(Output(),
            "     name: RAnge\n"
            "    usage: range range_value\n"
            " function: The memory range is set. Allowed range values are:\n"
            "          \x08  QZ8301/2FP and derivatives:\n"
            "          \x08    Variable partitions: 8k | 16k | 32k | 64k\n"
            "          \x08    Fixed partitions: 32k 64k | 64k 32k | 64k 64k | 128k\n"
            "          \x08  QZ8300FP and derivatives: 8k | 32k\n");
}

struct WrapCase {
  std::string help;
  std::string shown;
  int16_t lines;
};

class WrapTest : public ShellTest, public ::testing::WithParamInterface<WrapCase> {};

// The line breaks at the first blank after more than 55 characters; the blank
// starts the next line.
TEST_P(WrapTest, BreaksAtTheFirstBlankAfterFiftyFiveCharacters) {
  const WrapCase& c = GetParam();
  // A hand-built row, so the help text is the only thing that varies; its empty usage field leaves
  // "get " with a trailing blank.
  CommandEntry row{"get", 1, 0, 0, nullptr, "", c.help.c_str()};
  // Three lines for name, usage and a one-line function; each break adds one.
  EXPECT_EQ(ShowCommandEntry(zav, row), c.lines);
  EXPECT_EQ(Output(), "     name: Get\n    usage: get \n function: " + c.shown + "\n");
}

const std::string k55(55, 'x');
const std::string k56(56, 'x');

// 55 characters then a blank do not break; 56 do, with the blank moved to the next line behind ten
// blanks. With two blanks only the first breaks. No blank means no break. The break byte forces a
// break even in short text, and empty help still shows a function line.
INSTANTIATE_TEST_SUITE_P(Paragraphs, WrapTest,
                         ::testing::Values(WrapCase{k55 + " y", k55 + " y", 3},
                                           WrapCase{k56 + " y", k56 + "\n           y", 4},
                                           WrapCase{k56 + "y", k56 + "y", 3},
                                           WrapCase{k56 + "  y", k56 + "\n            y", 4},
                                           WrapCase{"a\x08"
                                                    "b",
                                                    "a\n          \x08"
                                                    "b",
                                                    4},
                                           WrapCase{"", "", 3}));

struct NamedCase {
  std::string line;
  std::string output;
};

class HelpNameTest : public ShellTest, public ::testing::WithParamInterface<NamedCase> {};

TEST_P(HelpNameTest, AnswersUnknownAndHiddenNames) {
  EXPECT_EQ(Dispatch(GetParam().line), 1);
  std::string out = Output();
  // An expected text starting with '=' only sets how the output begins.
  if (GetParam().output.front() == '=') {
    EXPECT_EQ(out.substr(0, GetParam().output.size() - 1), GetParam().output.substr(1));
  } else {
    EXPECT_EQ(out, GetParam().output);
  }
}

// Unknown names get the unknown-command message before the help answer; hidden rows such as modem
// and out1, and an empty argument, get only "No such command as".
INSTANTIATE_TEST_SUITE_P(
    Words, HelpNameTest,
    ::testing::Values(
        NamedCase{"help xyz\n", "   Unknown Command - Try Again   No such command as: xyz"},
        NamedCase{"HELP XYZ\n", "   Unknown Command - Try Again   No such command as: xyz"},
        NamedCase{"help modem\n", "   No such command as: modem"},
        NamedCase{"help mo\n", "   No such command as: mo"},
        NamedCase{"help out1\n", "   No such command as: out1"},
        NamedCase{"help ,,\n", "   No such command as: "},
        // "=" marks an expected beginning
        NamedCase{"help d\n", "=     name: Dump\n    usage: dump [from_address"},
        NamedCase{"help ?\n", "=     name: Help\n    usage: help [command_name] | [*]\n"},
        NamedCase{"? exit\n", "=     name: Exit\n    usage: exit \n function: "},
        NamedCase{
            "help key\n",
            "=     name: KEy\n    usage: key hex_digit_string | \"ASCII_chars\" | random\n"}));

constexpr char kPause[] = "Enter Q to quit help, anything else for next page";

// The entries HELP * shows, in order: every row but MODEM and OUT1.
int EntriesBeforeFirstPause(Zav& zav, FakeHost& host) {
  // Mirrors HELP * paging: it sums the lines of each shown entry, skips rows 27 and 28, and stops
  // after the entry that takes the page above 14 lines. The output it made is then discarded.
  int page = 0;
  int entries = 0;
  for (size_t i = 0; i < 52; ++i) {
    if (i == 27 || i == 28) continue;
    page += ShowCommandEntry(zav, zav.commandTable[i]);
    ++entries;
    if (page > 14) break;
  }
  host.TakeOutput();
  return entries;
}

TEST_F(ShellTest, HelpStarPausesAfterTheEntryThatFillsThePage) {
  int entries = EntriesBeforeFirstPause(zav, host);
  // Q at the first pause ends the listing right after the prompt.
  host.QueueKeys("Q");
  EXPECT_EQ(Dispatch("help *\n"), 1);
  std::string out = Output();
  EXPECT_EQ(CountOf(out, "     name: "), static_cast<size_t>(entries));
  ASSERT_GE(out.size(), sizeof kPause);
  EXPECT_EQ(out.substr(out.size() - (sizeof kPause - 1)), kPause);
  EXPECT_EQ(out.substr(out.size() - (sizeof kPause - 1) - 2, 2), "\n\n");  // entry, empty line
  EXPECT_FALSE(host.KeyAvailable());                                       // the key was used
}

TEST_F(ShellTest, HelpStarGoesOnWithAnyOtherKeyAndStopsOnLowerCaseQ) {
  // x goes on past the first pause and lower-case q quits at the second, so the output ends with
  // the second prompt.
  host.QueueKeys("xq");
  Dispatch("help *\n");
  std::string out = Output();
  EXPECT_EQ(CountOf(out, kPause), 2u);
  EXPECT_NE(out.find(std::string(kPause) + "\n\n     name: "), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - (sizeof kPause - 1)), kPause);
}

TEST_F(ShellTest, HelpStarShowsEveryVisibleEntryWithoutQuitting) {
  Dispatch("help *\n");  // with no keys queued every read gives Enter: go on
  std::string out = Output();
  EXPECT_EQ(CountOf(out, "     name: "), 50u);
  EXPECT_EQ(out.find("name: MOdem"), std::string::npos);
  EXPECT_EQ(out.find("name: OUt1"), std::string::npos);
  // Fifty entries need at least five pauses.
  EXPECT_GE(CountOf(out, kPause), 5u);
}

TEST_F(ShellTest, HelpStarInAScriptNeverPauses) {
  // While a script runs the listing never pauses, and the queued Q stays unread.
  zav.shell.scriptRunning = 1;
  host.QueueKeys("Q");
  Dispatch("help *\n");
  std::string out = Output();
  EXPECT_EQ(CountOf(out, "     name: "), 50u);
  EXPECT_EQ(CountOf(out, kPause), 0u);
  EXPECT_TRUE(host.KeyAvailable());  // no key was read
}

}  // namespace
}  // namespace zav::testing
