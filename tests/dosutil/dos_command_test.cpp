/*
 * Tests the DOS command on recording COM ports. It checks which shell is spawned from COMSPEC,
 * SHELL or /bin/sh, the messages around it and how child results are reported. It also checks that
 * a successful run sets the port up again and that the terminal hooks are called around the child
 * in a fixed order.
 */
#include <cerrno>
#include <string>
#include <vector>

#include "dosutil/dos_utilities.h"
#include "dosutil/dos_utilities_fixture.h"
#include "serial/link_commands.h"
#include "support/recording_hooks.h"

namespace zav::testing {
namespace {

class DosCommandTest : public DosUtilitiesTest {
 protected:
  // How often the open port has been set up (each set-up applies the divisor).
  int SetUps(const std::string& path) {
    int count = 0;
    // rfind with position 0 only matches at the start, so this counts events that begin with
    // "divisor".
    for (const std::string& event : Device(path).events) count += event.rfind("divisor", 0) == 0;
    return count;
  }
};

TEST_F(DosCommandTest, RunsTheShellThenSetsThePortUpAgainAndWelcomesBack) {
  host.SetEnv("COMSPEC", "/opt/dos/command");
  ASSERT_EQ(Run(ComCommand, "com 2"), 1);
  const int setUps = SetUps("/dev/com2");
  host.TakeOutput();
  EXPECT_EQ(Run(DosCommand, "dos"), 1);
  EXPECT_EQ(host.TakeOutput(), "Type EXIT to return to ZV.\nWelcome back to ZAV.\n");
  EXPECT_EQ(host.ChildProgramsRun(), std::vector<std::string>{"/opt/dos/command"});
  // One extra set-up shows the port was set up again after the shell, keeping port 2.
  EXPECT_EQ(SetUps("/dev/com2"), setUps + 1);
  EXPECT_EQ(zav.port.number, 2);
  EXPECT_EQ(host.ScreenClears(), 2);  // before the shell, and CLS after it

  // EXIT after a failed command leaves the shell with that command's status:
  // the shell still ended normally.
  host.ScriptChildResult(ChildResult{true, 0, 3, false});
  host.TakeOutput();
  EXPECT_EQ(Run(DosCommand, "dos"), 1);
  EXPECT_EQ(host.TakeOutput(), "Type EXIT to return to ZV.\nWelcome back to ZAV.\n");
  EXPECT_EQ(SetUps("/dev/com2"), setUps + 2);
}

TEST_F(DosCommandTest, TheShellIsComspecElseShellElseBinSh) {
  EXPECT_EQ(Run(DosCommand, "dos"), 1);
  // An empty SHELL falls back to /bin/sh just like an unset one, while COMSPEC takes priority over
  // both once set.
  host.SetEnv("SHELL", "");
  EXPECT_EQ(Run(DosCommand, "dos"), 1);
  host.SetEnv("SHELL", "/usr/bin/zsh");
  EXPECT_EQ(Run(DosCommand, "dos"), 1);
  host.SetEnv("COMSPEC", "/opt/dos/command");
  EXPECT_EQ(Run(DosCommand, "dos"), 1);
  EXPECT_EQ(host.ChildProgramsRun(),
            (std::vector<std::string>{"/bin/sh", "/bin/sh", "/usr/bin/zsh", "/opt/dos/command"}));
}

TEST_F(DosCommandTest, AnEmptyComspecRunsNothing) {
  host.SetEnv("COMSPEC", "");
  // Unlike SHELL, a COMSPEC that is set but empty is an error: nothing runs and the screen is not
  // cleared.
  EXPECT_EQ(Run(DosCommand, "dos"), 0);
  EXPECT_EQ(host.TakeOutput(), "Unable to find COMSPEC.\n");
  EXPECT_TRUE(host.ChildProgramsRun().empty());
  EXPECT_EQ(host.ScreenClears(), 0);
}

TEST_F(DosCommandTest, AShellThatCannotRunOrFailsIsReportedAndThePortLeftAlone) {
  struct FailCase {
    ChildResult result;
    const char* message;
  };
  const FailCase cases[] = {
      {{false, ENOENT, 0}, "error on spawn: 2\n"},
      {{true, 0, 128 + 9, true}, "error on spawn: 137\n"},
  };
  ASSERT_EQ(Run(ComCommand, "com 1"), 1);
  const int setUps = SetUps("/dev/com1");
  // Neither failure prints the welcome or sets the port up again; the spawn failure shows ENOENT
  // as 2, and the second case shows 128 + 9 as 137.
  for (const FailCase& c : cases) {
    host.ScriptChildResult(c.result);
    host.TakeOutput();
    EXPECT_EQ(Run(DosCommand, "dos"), 0) << c.message;
    EXPECT_EQ(host.TakeOutput(), std::string("Type EXIT to return to ZV.\n") + c.message);
  }
  EXPECT_EQ(SetUps("/dev/com1"), setUps);
}

TEST_F(DosCommandTest, WithoutAnOpenPortComRefusesPortZero) {
  // With no port open, the re-open runs COM with argument "0", which is refused, yet DOS still
  // returns 1 and welcomes back, leaving that argument in zav.args.
  EXPECT_EQ(Run(DosCommand, "dos"), 1);
  EXPECT_EQ(host.TakeOutput(),
            "Type EXIT to return to ZV.\n   Unsupported port\nWelcome back to ZAV.\n");
  EXPECT_EQ(zav.args.count, 1);
  EXPECT_STREQ(zav.args.Arg(1), "0");
}

TEST_F(DosCommandTest, CaptureCheckClsAndStatusLineComeInTheirPlaces) {
  std::vector<std::string> steps;
  auto& terminal = Install<RecordingTerminalHooks>(zav.terminalHooks);
  // Each hook call is recorded with the number of children spawned so far, which shows whether it
  // came before or after the shell; the status line is recorded without that count.
  terminal.onCall = [&](Zav&, const std::string& call) {
    if (call == "status line") {
      steps.push_back(call);
      return;
    }
    steps.push_back(call + ", children " + std::to_string(host.ChildProgramsRun().size()));
  };
  EXPECT_EQ(Run(DosCommand, "dos"), 1);
  EXPECT_EQ(steps, (std::vector<std::string>{"save capture, children 0", "cls, children 1"}));
  EXPECT_EQ(host.ScreenClears(), 1);  // the one before the shell; CLS is the hooks'

  steps.clear();
  // In terminal mode, console text goes to the hooks and the status line is redrawn after CLS.
  zav.shell.terminalMode = 1;
  EXPECT_EQ(Run(DosCommand, "dos"), 1);
  EXPECT_EQ(terminal.written,
            (std::vector<std::string>{"Type EXIT to return to ZV.\n", "   Unsupported port\n",
                                      "Welcome back to ZAV.\n"}));
  EXPECT_EQ(steps, (std::vector<std::string>{"save capture, children 1", "cls, children 2",
                                             "status line"}));
  EXPECT_EQ(host.ScreenClears(), 2);  // the whole screen is cleared in terminal mode too
}

}  // namespace
}  // namespace zav::testing
