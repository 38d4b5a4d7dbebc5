#include "terminal/terminal_mode.h"

#include <gtest/gtest.h>

#include <string>

#include "app/exit_command.h"
#include "shell/console.h"
#include "terminal/received_display.h"
#include "terminal/terminal_fixture.h"

namespace zav::testing {
namespace {

class TerminalModeTest : public TerminalTest {
 protected:
  void Show(std::string_view bytes, DebugRange range) {
    ShowReceived(zav, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), range);
  }
};

// The prompt's text, like all console text in terminal mode, first takes one
// waiting key (x here): typed-ahead keys after ESC lose their first.
TEST_F(TerminalModeTest, TypedKeysGoOutEndSendsABreakAndZavLeaves) {
  Receive("hello\r\n");
  host.QueueKeys(std::string("a\x03", 2) + std::string("\0\x4F\0\x48", 4) + "\x1bxzav\r");
  EXPECT_EQ(TermCommand(zav), 1);
  EXPECT_EQ(zav.shell.terminalMode, 0);
  EXPECT_EQ(Port().written, "a\x03");
  int breaks = 0;
  for (const std::string& event : Port().events) breaks += event.rfind("break on", 0) == 0;
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(Line(1), "              -- Dumb Terminal - Press ESC for commands --");
  EXPECT_EQ(Line(3), "hello");
  EXPECT_EQ(Line(4), " <BREAK>");
  EXPECT_EQ(Line(5), "dt> zav");
  EXPECT_EQ(host.Video().At(5, 0).attribute, 0x0B);
  EXPECT_EQ(host.Video().At(3, 0).attribute, 0x0A);
  EXPECT_EQ(host.Video().At(24, 4).character, 'C');
  EXPECT_EQ(host.Video().At(24, 4).attribute, 0x1B);
}

// Keys typed after the adapter went away are not lost without a word: the
// failure is said once, not for every key. (The message, as console text,
// takes the key after "a".)
TEST_F(TerminalModeTest, KeysIntoAFailedDeviceSayItOnce) {
  Port().failure = "device disconnected";
  host.QueueKeys(std::string("a-b") + std::string("\0\x4F", 2) + "\x1bxzav\r");
  EXPECT_EQ(TermCommand(zav), 1);
  EXPECT_EQ(Port().written, "");
  EXPECT_EQ(Line(4), "   Com 1 device failed: device disconnected  Use COM command.");
  EXPECT_EQ(Line(5), " <BREAK>");
  EXPECT_EQ(Line(6), "dt> zav");
}

TEST_F(TerminalModeTest, SecondTermReusesTheWindowAndAnEmptyPromptRunsNothing) {
  host.QueueKeys("\x1bxzav\r");
  TermCommand(zav);
  host.QueueKeys("\x1bx\r\x1bxzav\r");
  EXPECT_EQ(TermCommand(zav), 1);
  EXPECT_EQ(zav.terminal.terminalWindow, 1);
  EXPECT_EQ(zav.screen.windows[2].state, 0);
  EXPECT_EQ(Line(4), "dt>");
  EXPECT_EQ(Line(7), "dt> zav");
}

TEST_F(TerminalModeTest, DebugShowsControlBytesInHexAndBackOff) {
  OpenTerminalWindow();
  Run(DebugCommand, "debug");
  Show("A\r\nB\x7F", DebugRange::kControlAndDelete);
  Show("C\r\x7F", DebugRange::kControlOnly);
  Run(DebugCommand, "debug");
  Show("D\r\nE\x7F", DebugRange::kControlAndDelete);
  EXPECT_EQ(Line(1), "   <DEBUG ON>");
  EXPECT_EQ(Line(2), "A<0D><0A>B<7F>C<0D>");
  EXPECT_EQ(Line(3), "   <DEBUG OFF>");
  EXPECT_EQ(Line(4), "D");
  EXPECT_EQ(Line(5), "E");
}

TEST_F(TerminalModeTest, ConsoleTextGoesToTheWindowAndCtrlCToTheTarget) {
  OpenTerminalWindow();
  Receive("dropped");
  host.QueueKeys("\x03");
  ConsoleWrite(zav, "%s not a format");
  EXPECT_EQ(Line(0), "%s not a format");
  EXPECT_EQ(Port().written, "\x03");
  EXPECT_EQ(zav.ring.waiting, 0);
}

TEST_F(TerminalModeTest, ClsBlanksTheWindowButKeepsTheStatusLine) {
  OpenTerminalWindow();
  zav.terminalHooks->DrawStatusLine(zav);
  ConsoleWrite(zav, "text");
  EXPECT_EQ(Run(ClsCommand, "cls"), 1);
  EXPECT_EQ(Line(0), "");
  EXPECT_EQ(Line(24).substr(0, 9), "    Com:1");
  EXPECT_EQ(zav.screen.cursorRow, 1);
  EXPECT_EQ(zav.screen.cursorColumn, 1);
}

TEST_F(TerminalModeTest, TooSmallATerminalRefusesAndStaysInCommandMode) {
  host.SetTerminalSize({24, 80});
  EXPECT_EQ(TermCommand(zav), 0);
  EXPECT_EQ(zav.shell.terminalMode, 0);
  EXPECT_NE(host.TakeOutput(), "");
}

// A question's answer is typed into the window and stays there; the line
// editor (which the window's next update would paint over) is not used.
TEST_F(TerminalModeTest, AQuestionInTerminalModeIsAnsweredInTheWindow) {
  OpenTerminalWindow();
  // The prompt, as console text, first drops one waiting key (x).
  host.QueueKeys("xa{b\r");
  char answer[8];
  ASSERT_TRUE(ReadAnswer(zav, "   Name: ", answer, sizeof answer));
  EXPECT_STREQ(answer, "ab");
  EXPECT_EQ(Line(0), "   Name: ab");
  EXPECT_EQ(host.Video().Bells(), 1u);  // for the brace
  EXPECT_EQ(host.Video().CursorRow(), 1);
}

TEST_F(TerminalModeTest, ExitInTerminalModeLeavesTheCursorBelowTheStatusLine) {
  OpenTerminalWindow();
  EXPECT_THROW(ExitCommand(zav), ProgramExit);
  EXPECT_EQ(host.Video().CursorRow(), 24);
  EXPECT_EQ(host.Video().CursorColumn(), 0);
  EXPECT_EQ(host.TakeOutput(), "\n");
}

}  // namespace
}  // namespace zav::testing
