/*
 * Tests for RunShell driven from start to end through the fake host's queued input and recorded
 * output. The tests cover the banner, either the hint or a start-up script, and the prompt loop.
 * EXIT, QUIT and the end of input each end the run with status 1. Ctrl-break is raised at the
 * prompt, inside a command, inside a script and in terminal mode, and each case has its own
 * outcome. The last test checks that what the shell does around a command follows the command's
 * row and not its position in the table.
 */
#include "shell/main_loop.h"

#include <string>
#include <vector>

#include "shell_fixture.h"
#include "support/recording_hooks.h"

namespace zav::testing {
namespace {

// Printed after the banner only when no start-up script is named; a script, even a missing one,
// replaces it.
constexpr char kHint[] = "Please select a COM port using the COM command\n";
// The prompt begins with a newline, so command output before it needs no line end of its own.
constexpr char kPrompt[] = "\nzav> ";
// Has no line end, so HELP with an unknown name shows this text and its own message run together
// on one row.
constexpr char kUnknown[] = "   Unknown Command - Try Again";

class MainLoopTest : public ShellTest {
 protected:
  // Puts the program name in front, so a start-up script is argv[1], and ends argv with a null
  // pointer as a C main expects.
  int Run(std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), "zav");
    std::vector<char*> argv;
    // The pointers stay valid because `arguments` is not changed after they are taken.
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    return RunShell(zav, static_cast<int>(arguments.size()), argv.data());
  }
  // REMARK raises ctrl-break, as if it was pressed while the command ran.
  void RemarkRaisesBreak() {
    // The "rem" lines in these tests reach row 39. Returning 1 makes the command look successful,
    // so only the raised break changes what happens next.
    Row(39).handler = [](Zav& z) -> int16_t {
      static_cast<FakeHost&>(z.host).RaiseBreak();
      return 1;
    };
  }
};

// The run ends with the prompt: EXIT adds nothing to stdout when no log is open and no terminal
// hooks are installed.
TEST_F(MainLoopTest, StartsWithBannerHintAndPromptAndExitEndsWithStatusOne) {
  host.QueueInput("exit\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Output(), std::string(kBanner) + kHint + kPrompt);
}

// The banner starts with a newline and five spaces and ends with a blank line, with five newlines
// in all.
TEST_F(MainLoopTest, TheBannerHasItsFixedShape) {
  std::string banner = kBanner;
  EXPECT_EQ(banner.substr(0, 6), "\n     ");
  EXPECT_NE(banner.find("\n                            Zav - Version 4.1\n         "),
            std::string::npos);
  EXPECT_EQ(banner.substr(banner.size() - 2), "\n\n");
  EXPECT_EQ(CountOf(banner, "\n"), 5u);
}

// One capital letter is enough for QUIT, as the help listing shows.
TEST_F(MainLoopTest, QuitAndTheEndOfInputEndTheProgramToo) {
  host.QueueInput("Q\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Output(), std::string(kBanner) + kHint + kPrompt);
}

// The unterminated last line still runs once; the end of input then runs the EXIT steps, which
// close the log and clear the flag.
TEST_F(MainLoopTest, EndOfInputEndsAsExitWithoutRepeatingTheLastLine) {
  zav.shell.logging = 1;
  zav.shell.logStream.reset(std::tmpfile());
  host.QueueInput("help xyz");  // no newline at the end either
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Output(), std::string(kBanner) + kHint + kPrompt + kUnknown +
                          "   No such command as: xyz" + kPrompt);
  EXPECT_EQ(zav.shell.logging, 0);  // EXIT closed the log
  EXPECT_EQ(zav.shell.logStream, nullptr);
}

// The prompt reads at most 189 characters a line, so 200 x's run as 189 and then 11. Each part is
// reported unknown and followed by its own prompt.
TEST_F(MainLoopTest, ALineOfTwoHundredCharactersRunsAsTwoLines) {
  host.QueueInput(std::string(200, 'x') + "\n");
  Run();
  EXPECT_EQ(Output(),
            std::string(kBanner) + kHint + kPrompt + kUnknown + kPrompt + kUnknown + kPrompt);
}

// "KE" and an indented "key" both abbreviate KEY, so they are kept out of recall. The lines that
// are kept keep their newline.
TEST_F(MainLoopTest, LinesThatHoldTheKeyAreNotKeptForRecall) {
  host.QueueInput("status\nKE \"abcde\"\n  key 0123456789\nread\n");
  Run();
  EXPECT_EQ(host.History(), (std::vector<std::string>{"status\n", "read\n"}));
}

// Each script line is echoed as a newline, the line as read, then another newline. scriptRunning
// is back to 0 before the prompt.
TEST_F(MainLoopTest, AStartUpScriptRunsInsteadOfTheHint) {
  std::string script = WriteFile("Start.TXT", "Help Xyz\n");
  host.QueueInput("exit\n");
  EXPECT_EQ(Run({script}), 1);
  EXPECT_EQ(Output(), std::string(kBanner) + "\nHelp Xyz\n\n" + kUnknown +
                          "   No such command as: xyz" + kPrompt);
  EXPECT_EQ(zav.shell.scriptRunning, 0);
}

TEST_F(MainLoopTest, AMissingStartUpScriptIsReportedWithoutTheHint) {
  host.QueueInput("exit\n");
  Run({Path("Missing.Txt")});
  EXPECT_EQ(Output(), std::string(kBanner) + "   Unable to open file: " + Path("Missing.Txt") +
                          "\n" + kPrompt);
}

// The break is pending before the loop starts: it is reported once, and the queued lines still run
// after it.
TEST_F(MainLoopTest, CtrlBreakAtThePromptReturnsToThePrompt) {
  host.RaiseBreak();
  host.QueueInput("help xyz\nexit\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Output(), std::string(kBanner) + kHint + "<CTRL Break>   Use EXIT to return to DOS" +
                          kPrompt + kUnknown + "   No such command as: xyz" + kPrompt);
}

// The break caught during REM drops the command and reports it after that command's prompt.
TEST_F(MainLoopTest, CtrlBreakDuringACommandAbandonsIt) {
  RemarkRaisesBreak();
  host.QueueInput("rem\nhelp xyz\nexit\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Output(), std::string(kBanner) + kHint + kPrompt + "<CTRL Break>   " +
                          "Use EXIT to return to DOS" + kPrompt + kUnknown +
                          "   No such command as: xyz" + kPrompt);
}

// A break inside a start-up script ends the whole program after "Exiting to DOS" with no further
// prompt. The queued "help" is never read, and the log the script opened is closed.
TEST_F(MainLoopTest, CtrlBreakInAStartUpScriptEndsTheProgramAsExitDoes) {
  RemarkRaisesBreak();
  std::string log = Path("s.log");
  std::string script = WriteFile("s.txt", "logto " + log + "\nrem\nhelp xyz\n");
  host.QueueInput("help\n");
  EXPECT_EQ(Run({script}), 1);
  EXPECT_EQ(Output(), std::string(kBanner) + "\nlogto " + log + "\n\n" + "\nrem\n\n" +
                          "<CTRL Break>   Exiting to DOS");
  EXPECT_EQ(zav.shell.logging, 0);
  EXPECT_EQ(zav.shell.logStream, nullptr);
}

// A script started by DO at the prompt behaves the same way: the break ends the program, not only
// the script.
TEST_F(MainLoopTest, CtrlBreakInAScriptStartedAtThePromptEndsTheProgram) {
  RemarkRaisesBreak();
  std::string script = WriteFile("s.txt", "rem\nhelp xyz\n");
  host.QueueInput("do " + script + "\nhelp\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Output(),
            std::string(kBanner) + kHint + kPrompt + "\nrem\n\n" + "<CTRL Break>   Exiting to DOS");
}

TEST_F(MainLoopTest, CtrlBreakInTerminalModeGoesBackToTerminalMode) {
  // REMARK stands in for a command that entered terminal mode and was broken.
  Row(39).handler = [](Zav& z) -> int16_t {
    z.shell.terminalMode = 1;
    static_cast<FakeHost&>(z.host).RaiseBreak();
    // CheckBreak turns the pending break into a thrown CtrlBreak, so the return below is never
    // reached.
    z.host.CheckBreak();
    return 1;
  };
  auto& terminal = Install<RecordingTerminalHooks>(zav.terminalHooks);
  terminal.onCall = [](Zav& z, const std::string& call) {
    // Clearing the mode on resume is what lets the loop go back to the prompt; without it, the
    // mode would still be set.
    if (call == "resume") z.shell.terminalMode = 0;  // as if ZAV was given at the terminal prompt
  };
  host.QueueInput("rem\nexit\n");
  EXPECT_EQ(Run(), 1);
  // Terminal mode once, after the break; then EXIT offers to save the capture.
  EXPECT_EQ(terminal.calls, (std::vector<std::string>{"resume", "save capture"}));
  // In terminal mode the break message goes through the terminal hook in two writes, not to
  // stdout.
  EXPECT_EQ(terminal.written,
            (std::vector<std::string>{"<CTRL Break>   ", "Use EXIT to return to DOS"}));
  // There is one prompt before "rem" and one after the resumed terminal mode hands back control.
  EXPECT_EQ(Output(), std::string(kBanner) + kHint + kPrompt + kPrompt);
}

// The "save capture" hook runs before the log is closed, so it sees the stream still open.
TEST_F(MainLoopTest, ExitOffersToSaveTheCaptureWhileTheLogIsStillOpen) {
  auto& terminal = Install<RecordingTerminalHooks>(zav.terminalHooks);
  terminal.onCall = [](Zav& z, const std::string&) {
    z.host.WriteStdout(z.shell.logStream ? "<log open>" : "<log closed>");
  };
  zav.shell.logging = 1;
  zav.shell.logStream.reset(std::tmpfile());
  host.QueueInput("exit\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(terminal.calls, std::vector<std::string>{"save capture"});
  EXPECT_EQ(Output(), std::string(kBanner) + kHint + kPrompt + "<log open>");
  EXPECT_EQ(zav.shell.logStream, nullptr);
}

// What the shell does around a command goes with the command's row, not with
// its place in the table: a row added before all others shifts every
// position and changes nothing else.
TEST_F(MainLoopTest, RowsKeepTheirBehaviourWhenEveryPositionShifts) {
  std::vector<CommandEntry> rows(CommandTable().begin(), CommandTable().end());
  for (CommandEntry& row : rows) {
    if (std::string(row.name) != "key") continue;
    // Only the KEY row gets a new handler. It clears the port number before running the spy.
    row.handler = [](Zav& z) -> int16_t {  // KEY would talk to the part
      z.port.number = 0;                   // the port has no device for EXIT to close
      return SpyHandler(z);
    };
  }
  // The extra row goes in front, so every other row moves up one position.
  rows.insert(rows.begin(), CommandEntry{"abc", 1, 0, IN_COMMAND_MODE, SpyHandler, "", ""});
  UseTable(rows);
  // Port 1 with DTR on satisfies KEY's checks.
  zav.port.number = 1;  // KEY's checks pass; no target hooks, so no preparation
  zav.portSettings[1].dtr = 1;
  auto& terminal = Install<RecordingTerminalHooks>(zav.terminalHooks);
  const std::string log = Path("l.log");
  // The input has no EXIT: the end of input must end the run.
  host.QueueInput("logto " + log + "\nkey 1234\nlogoff\n?\nhelp out1\n");

  EXPECT_EQ(Run(), 1);  // the end of input ran the EXIT steps
  EXPECT_EQ(terminal.calls, std::vector<std::string>{"save capture"});
  // The KEY argument is replaced by eight asterisks in the log, and the LOGOFF line is not
  // written.
  EXPECT_EQ(ReadFile(log), "key ********\n\n");  // masked; LOGOFF not logged
  const std::string output = Output();
  // "abc" has a minimum of 1, so it is listed as "Abc" at the head of the grid.
  EXPECT_NE(output.find("   Available commands:\n      Abc "), std::string::npos);
  EXPECT_EQ(output.find("Modem"), std::string::npos);
  EXPECT_EQ(output.find("OUt1"), std::string::npos);
  EXPECT_NE(output.find("   No such command as: out1"), std::string::npos);
}

}  // namespace
}  // namespace zav::testing
