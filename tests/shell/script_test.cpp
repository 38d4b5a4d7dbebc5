/*
 * Tests for scripts and logging through DO, RunScript, LOGTO and LOGOFF. Each script line is
 * echoed and then dispatched. The echo and the log both go through LineSafeToShow, which hides KEY
 * arguments. The tests follow the scriptRunning flag, the 189-character line limit and the nesting
 * limit. Logging writes only lines typed at the prompt, lower-cased and followed by an empty line,
 * and turns itself off when a write fails.
 */
#include <string>

#include "shell/script_commands.h"
#include "shell/secret_mask.h"
#include "shell_fixture.h"

namespace zav::testing {
namespace {

constexpr char kUnknown[] = "   Unknown Command - Try Again";

// Each echo is a newline, the line as read and a newline. An empty line therefore shows three
// newlines, and the "\r" of a CRLF line does not appear. DO still returns 1 after an unknown
// command inside the script.
TEST_F(ShellTest, DoShowsEachLineInItsOwnCaseThenRunsIt) {
  std::string script = WriteFile("two.txt", "REM First\r\n\nHelp Xyz\n");
  EXPECT_EQ(Dispatch("do " + script + "\n"), 1);
  EXPECT_EQ(Output(),
            "\nREM First\n\n"
            "\n\n\n"
            "\nHelp Xyz\n\n" +
                std::string(kUnknown) + "   No such command as: xyz");
  EXPECT_EQ(zav.shell.scriptRunning, 0);
}

// DO returns 0, and the message ends with a newline.
TEST_F(ShellTest, DoOfAMissingFileReportsIt) {
  EXPECT_EQ(Dispatch("do " + Path("none.txt") + "\n"), 0);
  EXPECT_EQ(Output(), "   Unable to open file: " + Path("none.txt") + "\n");
  EXPECT_EQ(zav.shell.scriptRunning, 0);
}

// The first 189 characters run as a line without their newline, then the last 11 run with it. That
// is why only the second echo ends in two newlines.
TEST_F(ShellTest, ScriptLinesLongerThanTheLimitRunInPieces) {
  std::string script = WriteFile("long.txt", std::string(200, 'x') + "\n");
  RunScript(zav, script.c_str());
  std::string out = Output();
  EXPECT_EQ(out, "\n" + std::string(189, 'x') + "\n" + kUnknown + "\n" + std::string(11, 'x') +
                     "\n\n" + kUnknown);
}

// The outer script runs rem (in script), then the inner script's rem (in script). After the inner
// script ends, the outer script's last rem runs without the flag.
TEST_F(ShellTest, ScriptRunningIsSetWhileTheScriptRuns) {
  Row(39).handler = [](Zav& z) -> int16_t {
    z.host.WriteStdout(z.shell.scriptRunning ? "<in script>" : "<not in script>");
    return 1;
  };
  std::string inner = WriteFile("inner.txt", "rem\n");
  std::string outer = WriteFile("outer.txt", "rem\ndo " + inner + "\nrem\n");
  RunScript(zav, outer.c_str());
  std::string out = Output();
  // The inner DO ends the flag: the rest of the outer script runs without it.
  EXPECT_EQ(CountOf(out, "<in script>"), 2u);
  EXPECT_EQ(CountOf(out, "<not in script>"), 1u);
  EXPECT_LT(out.rfind("<in script>"), out.find("<not in script>"));
  EXPECT_EQ(zav.shell.scriptRunning, 0);
}

// A script that runs itself would nest without end; it stops as if no file
// could be opened any more. The limit counts the scripts open at once: those
// that ended, normally or by ctrl-break, do not count.
TEST_F(ShellTest, AScriptThatRunsItselfStopsAtTheNestingLimit) {
  // The handler throws CtrlBreak out of the running scripts through CheckBreak.
  Row(39).handler = [](Zav& z) -> int16_t {
    static_cast<FakeHost&>(z.host).RaiseBreak();
    z.host.CheckBreak();
    return 1;
  };
  std::string inner = WriteFile("inner.txt", "help xyz\n");
  std::string broken = WriteFile("broken.txt", "do " + inner + "\nrem\n");
  // Twenty scripts are left by a break. If they still counted as open, the nesting below would
  // stop sooner.
  for (int i = 0; i < 20; ++i) EXPECT_THROW(RunScript(zav, broken.c_str()), CtrlBreak);

  std::string self = Path("self.txt");
  WriteFile("self.txt", "do " + self + "\nhelp xyz\n");
  // Discards the output of the broken runs.
  Output();
  EXPECT_EQ(Dispatch("do " + self + "\n"), 1);
  std::string out = Output();
  // The dispatched line is not echoed, so the 16 echoes come from 16 scripts open at once. The
  // 17th open fails, and each level then runs its "help xyz".
  EXPECT_EQ(CountOf(out, "\ndo " + self + "\n\n"), 16u);
  EXPECT_EQ(CountOf(out, "   Unable to open file: " + self + "\n"), 1u);
  EXPECT_EQ(CountOf(out, "\nhelp xyz\n\n"), 16u);
  EXPECT_EQ(zav.shell.scriptRunning, 0);
}

class LogTest : public ShellTest {
 protected:
  std::string StartLog(const std::string& name) {
    std::string log = Path(name);
    // The LOGTO line is not written to the log it opens.
    EXPECT_EQ(Dispatch("LOGTO " + log + "\n"), 1);
    return log;
  }
};

// The log gets the line after Tokenize has changed it, so the opening single quote appears as a
// double quote. Unknown or refused commands are left out, and so are empty lines and LOGOFF.
TEST_F(LogTest, TypedLinesAreLoggedLowerCasedWithAnEmptyLineAfterEach) {
  std::string log = StartLog("a.log");
  Dispatch("Help XYZ\n");
  Dispatch("rem 'Quoted' \"too\"\n");
  Dispatch("nonsense\n");
  Dispatch("cls extra\n");  // refused: not logged
  Dispatch("\n");
  Dispatch("logoff\n");
  Dispatch("rem after\n");
  EXPECT_EQ(ReadFile(log), "help xyz\n\nrem \"quoted' \"too\"\n\n");
  EXPECT_EQ(zav.shell.logging, 0);
}

TEST_F(LogTest, ScriptLinesAreNotLoggedButTheDoLineIs) {
  std::string log = StartLog("b.log");
  std::string script = WriteFile("s.txt", "rem one\nhelp xyz\n");
  Dispatch("do " + script + "\n");
  Dispatch("logoff\n");
  EXPECT_EQ(ReadFile(log), "do " + script + "\n\n");
}

// Row 20 is the row "key" lines reach here. The spy stands for it, with port 1 and DTR on so KEY's
// checks pass.
TEST_F(LogTest, KeyLinesAreMaskedInTheLogAndInTheScriptEcho) {
  zav.port.number = 1;
  zav.portSettings[1].dtr = 1;
  Row(20).handler = SpyHandler;
  std::string log = StartLog("k.log");
  Dispatch("KEY 0123456789\n");
  Dispatch("ke \"Secret\"\n");
  Dispatch("key,0a0b\n");
  std::string script = WriteFile("k.txt", "  Key 'Hidden'\nkey\n");
  Output();
  RunScript(zav, script.c_str());
  // The echo keeps the line's case and indent but hides the argument. A bare "key" is shown as
  // typed and fails with its usage text.
  EXPECT_EQ(Output(),
            "\n  Key ********\n\n<ran>"
            "\nkey\n\n   Incorrect number of arguments given.\n   form: key "
            "hex_digit_string | \"ASCII_chars\" | random");
  Dispatch("logoff\n");
  EXPECT_EQ(ReadFile(log), "key ********\n\nke ********\n\nkey********\n\n");
}

struct MaskCase {
  std::string line;
  std::string shown;
};

class MaskTest : public ShellTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(MaskTest, OnlyKeyLinesAreMasked) {
  EXPECT_EQ(LineSafeToShow(zav, GetParam().line.c_str()), GetParam().shown);
}

// Whitespace after the command word is kept. Everything else up to the newline becomes eight
// asterisks, and that includes a comma or quote used as a separator. "k" is too short for KEY and
// "keys" too long. A line whose first word is not KEY, or that starts with a comma, is shown as
// is.
INSTANTIATE_TEST_SUITE_P(
    Lines, MaskTest,
    ::testing::Values(MaskCase{"key abc\n", "key ********\n"}, MaskCase{"KEY abc", "KEY ********"},
                      MaskCase{"\tke\t\"a b\" \n", "\tke\t********\n"},
                      MaskCase{"key'x'", "key********"}, MaskCase{"key\n", "key\n"},
                      MaskCase{"k abc\n", "k abc\n"}, MaskCase{"keys abc\n", "keys abc\n"},
                      MaskCase{"load key\n", "load key\n"}, MaskCase{",key abc\n", ",key abc\n"},
                      MaskCase{"", ""}));

TEST_F(LogTest, AFailedLogtoKeepsThePreviousLog) {
  std::string first = StartLog("first.log");
  // LOGTO returns 0, and logging stays on with the old file. The failed LOGTO line is still
  // written there.
  EXPECT_EQ(Dispatch("logto " + Path("no/such/dir/x.log") + "\n"), 0);
  EXPECT_EQ(Output(), "   Unable to open file: " + Path("no/such/dir/x.log") + "\n");
  EXPECT_EQ(zav.shell.logging, 1);
  Dispatch("rem still here\n");
  EXPECT_EQ(ReadFile(first), "logto " + Path("no/such/dir/x.log") + "\n\nrem still here\n\n");
}

TEST_F(LogTest, ANewLogtoMovesTheLogAndClosesTheOldOne) {
  std::string first = StartLog("first.log");
  Dispatch("rem one\n");
  std::string second = StartLog("second.log");
  Dispatch("rem two\n");
  // The new LOGTO line is written to the old log before the switch, and the new log starts with
  // the next line.
  EXPECT_EQ(ReadFile(first), "rem one\n\nlogto " + second + "\n\n");
  EXPECT_EQ(ReadFile(second), "rem two\n\n");
}

TEST_F(LogTest, LogoffTwiceOnlyClearsTheFlag) {
  // LOGOFF with no log open still succeeds and prints nothing.
  EXPECT_EQ(Dispatch("logoff\n"), 1);
  StartLog("c.log");
  EXPECT_EQ(Dispatch("logoff\n"), 1);
  EXPECT_EQ(Dispatch("logoff\n"), 1);
  EXPECT_EQ(zav.shell.logging, 0);
  EXPECT_EQ(zav.shell.logStream, nullptr);
  EXPECT_EQ(Output(), "");
}

TEST_F(LogTest, ALogThatCannotBeWrittenIsClosedWithAMessage) {
  // The open succeeds, but every write fails. The first logged line, "rem lost", turns logging off
  // with one message.
  EXPECT_EQ(Dispatch("logto /dev/full\n"), 1);
  Dispatch("rem lost\n");
  EXPECT_EQ(Output(), "   Unable to write to the log file; logging is off.\n");
  EXPECT_EQ(zav.shell.logging, 0);
  EXPECT_EQ(zav.shell.logStream, nullptr);
}

}  // namespace
}  // namespace zav::testing
