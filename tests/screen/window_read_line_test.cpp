// WindowReadLine: which keys are taken, the bell, backspace and the limit.
#include <cstring>

#include "screen_fixture.h"

namespace zav {
namespace {

class WindowReadLineTest : public ScreenTest {
 protected:
  // Every test starts with the terminal window open, since WindowReadLine returns 0 when no window
  // is current.
  void SetUp() override { OpenTerminalWindow(); }
  // Types `keys`, reads a line of at most `maximum` characters into a
  // buffer that starts with `present`.
  std::string Read(std::string_view keys, uint16_t maximum, const char* present = "") {
    host_.QueueKeys(keys);
    // Leaves room for the present text, `maximum` new characters and the terminator, all zeroed
    // first.
    std::vector<char> buffer(maximum + 1u + std::strlen(present), '\0');
    std::strcpy(buffer.data(), present);
    EXPECT_EQ(WindowReadLine(zav_, buffer.data(), maximum), 1);
    return buffer.data();
  }
};

TEST_F(WindowReadLineTest, KeysAreTakenUpToTheLimit) {
  struct Case {
    const char* what;
    std::string keys;
    uint16_t maximum;
    std::string line;
    std::string shown;
    uint32_t bells;
  };
  // A key outside space to z rings the bell and is dropped, and so is a key past the maximum. A
  // 00h key rings on its own, and the scan code after it is read as a key.
  const Case cases[] = {
      {"a fourth letter over a maximum of 3", "abcd\r", 3, "abc", "abc", 1},
      {"backspace takes a character back", "ab\bc\r", 3, "ac", "ac", 0},
      {"backspace on an empty line", "\b\bx\r", 3, "x", "x", 0},
      {"room again after a backspace", "abc\bd\r", 3, "abd", "abd", 0},
      {"space and z are the ends of the accepted range", " z\r", 10, " z", " z", 0},
      {"braces, bar, tilde and control keys ring",
       "a{|}~\x1b\t\x03"
       "b\r",
       10, "ab", "ab", 7},
      {"a cursor key: bell for 00h, then its scan code", std::string("\x00H\r", 3), 10, "H", "H",
       1},
      {"an empty line", "\r", 10, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing first puts each case's echo alone on row 0.
    ClearWindow(zav_, 1);
    uint32_t bellsBefore = Video().Bells();
    EXPECT_EQ(Read(c.keys, c.maximum), c.line);
    EXPECT_EQ(Line(0), c.shown);
    EXPECT_EQ(Video().Bells() - bellsBefore, c.bells);
  }
}

TEST_F(WindowReadLineTest, WhatTheBufferHoldsIsShownAndKept) {
  Put("dt> ");
  // The buffer's present text counts toward the limit: ab plus d makes the 3 allowed, and the
  // whole line is echoed after the prompt.
  EXPECT_EQ(Read("d\r", 3, "ab"), "abd");
  EXPECT_EQ(Line(0), "dt> abd");
  // Enter does not move the cursor: the caller writes the line end.
  EXPECT_EQ(Cursor(), (std::pair<uint16_t, uint16_t>{1, 8}));
}

TEST_F(WindowReadLineTest, TheBufferIsATerminatedLineWhenABreakEndsTheRead) {
  host_.QueueKeys("ab");
  host_.ScheduleBreak(host_.NowMicros() + 1000);
  host_.ScheduleKey(host_.NowMicros() + 5000000, '\r');
  char buffer[11];
  // Only the first byte is a terminator; the x bytes after it would show if no terminator followed
  // ab.
  std::memset(buffer, 'x', sizeof buffer);
  buffer[0] = '\0';
  // The break comes 1 ms in, long before the Enter 5 s later, so WindowReadLine throws CtrlBreak
  // with ab typed.
  EXPECT_THROW(WindowReadLine(zav_, buffer, 10), CtrlBreak);
  EXPECT_STREQ(buffer, "ab");
}

}  // namespace
}  // namespace zav
