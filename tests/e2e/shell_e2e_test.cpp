// The built program run as a user would run it, with piped input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell/help_grid.h"
#include "shell/main_loop.h"
#include "support/temp_folder.h"

namespace {

struct RunResult {
  std::string output;
  int status;
};

// Runs `command` through the shell and splits off the exit status that the
// command line appends.
RunResult RunCommand(const std::string& command) {
  // The shell expands $? to the status of the pipeline's last command, the program under test, and
  // echoes it after the output, so the status is parsed from the text rather than taken from
  // pclose.
  std::string line = command + "; echo \"<status $?>\"";
  std::FILE* pipe = popen(line.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  // A null pipe skips the loop, leaving the output empty and the status -1 because no marker is
  // found.
  for (size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, n);
  }
  if (pipe) pclose(pipe);
  // rfind takes the last marker, so program output that happens to contain "<status " does not
  // confuse the split.
  size_t at = output.rfind("<status ");
  if (at == std::string::npos) return {output, -1};
  // For output ending "zav> <status 1>\n", at + 8 lands on "1>\n" and stoi stops at '>', giving 1.
  int status = std::stoi(output.substr(at + 8));
  return {output.substr(0, at), status};
}

std::string Zav() {
  // Single quotes make the shell keep a binary path with spaces as one word.
  return std::string("'") + ZAV_BINARY + "'";
}

constexpr char kHint[] = "Please select a COM port using the COM command\n";
constexpr char kPrompt[] = "\nzav> ";

TEST(ShellEndToEnd, HelpThenExit) {
  RunResult run = RunCommand("printf 'help\\nexit\\n' | " + Zav() + " 2>/dev/null");
  EXPECT_EQ(run.output,
            std::string(zav::kBanner) + kHint + kPrompt + zav::testing::kHelpGrid + kPrompt);
  EXPECT_EQ(run.status, 1);
}

TEST(ShellEndToEnd, EndOfInputWithoutExitEndsWithStatusOne) {
  RunResult run = RunCommand("printf 'help xyz\\n' | " + Zav() + " 2>/dev/null");
  EXPECT_EQ(run.output, std::string(zav::kBanner) + kHint + kPrompt +
                            "   Unknown Command - Try Again   No such command as: xyz" + kPrompt);
  EXPECT_EQ(run.status, 1);
  // With no input at all, the program still ends with status 1, as it does after EXIT.
  EXPECT_EQ(RunCommand(Zav() + " </dev/null 2>/dev/null").status, 1);
}

TEST(ShellEndToEnd, ScriptNamedOnTheCommandLineRunsFirstWithItsLog) {
  zav::testing::TempFolder folder;
  std::string log = folder.PathOf("run.log");
  folder.Write("Start.Zav", "rem set up\nlogto " + log + "\n");
  // The name is found whatever its case, as on DOS.
  RunResult run = RunCommand("cd '" + folder.Root().string() +
                             "' && printf 'Help Xyz\\nkey 1234\\nquit\\n' | " + Zav() +
                             " start.zav 2>/dev/null");
  EXPECT_EQ(run.status, 1);
  // Each script line is echoed with blank lines around it before the first prompt, and the "Please
  // select" hint does not appear on this path.
  EXPECT_EQ(run.output, std::string(zav::kBanner) + "\nrem set up\n\n" + "\nlogto " + log + "\n\n" +
                            kPrompt + "   Unknown Command - Try Again   No such command as: xyz" +
                            kPrompt + "   A com port must be connected first.  Use COM command." +
                            kPrompt);
  // A refused command is not logged.
  EXPECT_EQ(zav::testing::ReadWholeFile(log), "help xyz\n\nquit\n\n");
}

TEST(ShellEndToEnd, UsageNamesTheScriptAndThePortMap) {
  RunResult run = RunCommand(Zav() + " --help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("script_name"), std::string::npos);
  EXPECT_NE(run.output.find("ZAV_COM1"), std::string::npos);
  EXPECT_NE(run.output.find("sim:OPTIONS"), std::string::npos);
}

}  // namespace
