#include "shell/progress_meter.h"

#include <string>

#include "shell/console.h"
#include "shell_fixture.h"

namespace zav::testing {
namespace {

class ProgressMeterTest : public ShellTest {
 protected:
  ProgressMeterTest() { host.stderrIsTerminal = true; }

  // A meter over 1000 bytes that has run a second and done half of them.
  void ShowHalfway() {
    ProgressMeter meter(zav, "Loading", 1000);
    host.AdvanceMicros(1000000);
    meter.Advance(500);
    shownWhileRunning = host.errorOutput;
  }

  std::string shownWhileRunning;
};

// A step that says what it does and ends its line only when done (PROGRAM's
// "Loading...") keeps its words: the progress line stands after them and is
// taken away from there, never from the row's start.
TEST_F(ProgressMeterTest, TextLeftOnTheRowStays) {
  ConsoleWrite(zav, "Programming\nLoading...");
  ShowHalfway();
  EXPECT_EQ(shownWhileRunning,
            "\r\x1b[10C\x1b[K   Loading: 500 of 1000 bytes, 500 bytes/s, 0:01 left");
  EXPECT_EQ(host.errorOutput, shownWhileRunning + "\r\x1b[10C\x1b[K");
  ConsoleWrite(zav, "\n");
  host.errorOutput.clear();
  ShowHalfway();
  EXPECT_EQ(shownWhileRunning, "\r\x1b[K   Loading: 500 of 1000 bytes, 500 bytes/s, 0:01 left");
}

// The line never wraps onto a second row, which "\r" could not take back.
TEST_F(ProgressMeterTest, CutToTheTerminalsWidthOrLeftOut) {
  ConsoleWrite(zav, "Loading...");
  host.SetTerminalSize({25, 40});
  ShowHalfway();
  EXPECT_EQ(shownWhileRunning, "\r\x1b[10C\x1b[K   Loading: 500 of 1000 bytes");
  host.errorOutput.clear();
  host.SetTerminalSize({25, 30});
  ShowHalfway();
  EXPECT_EQ(host.errorOutput, "");
}

// A line read from the user ends the row, whatever the console wrote before.
TEST_F(ProgressMeterTest, AnAnswerStartsAFreshRow) {
  host.QueueInput("yes\n");
  ConsoleWrite(zav, "Loading...");
  char answer[8];
  ASSERT_TRUE(ReadAnswer(zav, "Go on? ", answer, sizeof answer));
  ShowHalfway();
  EXPECT_TRUE(shownWhileRunning.starts_with("\r\x1b[K   Loading: ")) << shownWhileRunning;
}

}  // namespace
}  // namespace zav::testing
