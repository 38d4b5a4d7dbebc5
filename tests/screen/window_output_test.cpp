// WindowPutChar and WindowPutChars in the terminal window: cursor movement,
// wrapping, scrolling and the control bytes.
#include <random>

#include "screen_fixture.h"

namespace zav {
namespace {

using WindowOutputTest = ScreenTest;

// Rows and columns are counted from the frame corner, so interior column 1 is screen column 0. Tab
// stops fall on multiples of 8 in this count: column 1 goes to 8, 8 to 16 and 75 to 80, and 80 has
// no stop left.
struct CursorCase {
  const char* what;
  uint16_t row, column;  // start, counted from the frame corner
  std::string bytes;
  uint16_t endRow, endColumn;
};

// The interior of the terminal window is rows 1-24, columns 1-80.
const CursorCase kCursorCases[] = {
    {"plain character", 1, 1, "a", 1, 2},
    {"last interior column wraps at once", 3, 80, "a", 4, 1},
    {"tab from column 1", 1, 1, "\t", 1, 8},
    {"tab from column 8", 1, 8, "\t", 1, 16},
    {"tab to the last stop", 1, 75, "\t", 1, 80},
    {"tab past the last stop is a new line", 1, 80, "\t", 2, 1},
    {"line feed returns to column 1", 5, 40, "\n", 6, 1},
    {"vertical tab and form feed are new lines", 5, 40, "\x0b\x0c", 7, 1},
    {"carriage return", 5, 40, "\r", 5, 1},
    {"backspace", 5, 40, "\b", 5, 39},
    {"backspace at column 1 stays", 5, 1, "\b", 5, 1},
    {"bell does not move", 5, 40, "\a", 5, 40},
    {"ignored bytes", 5, 40, std::string("\x00\x01\x06\x0e\x1b\x1f\x7f", 7), 5, 40},
    {"new line on the last line stays there", 24, 10, "\n", 24, 1},
};

TEST_F(WindowOutputTest, CursorMovesAsEachByteSays) {
  // Every case runs twice, once byte by byte through WindowPutChar and once as a single
  // WindowPutChars call, and both must end in the same place.
  for (bool batch : {false, true}) {
    for (const CursorCase& c : kCursorCases) {
      SCOPED_TRACE(std::string(c.what) + (batch ? " (batch)" : " (byte by byte)"));
      // Each case gets its own host and context, so no cursor position or scroll from an earlier
      // case carries over.
      FakeHost host;
      Zav zav(host);
      InitVideo(zav);
      uint16_t window = OpenWindow(zav, -1, -1, 24, 80, 10, 0, FRAME_AT_ONCE);
      SetWindowCursor(zav, window, c.row, c.column);
      if (batch) {
        WindowPutChars(zav, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
      } else {
        for (char b : c.bytes) WindowPutChar(zav, static_cast<uint8_t>(b));
      }
      EXPECT_EQ(zav.screen.cursorRow, c.endRow);
      EXPECT_EQ(zav.screen.cursorColumn, c.endColumn);
      // The hardware cursor follows: the frame corner is row -1, column -1.
      EXPECT_EQ(host.Video().CursorRow(), c.endRow - 1);
      EXPECT_EQ(host.Video().CursorColumn(), c.endColumn - 1);
    }
  }
}

TEST_F(WindowOutputTest, CharactersLandInTheCurrentColoursAndNothingIsErased) {
  uint16_t window = OpenTerminalWindow();
  // Backspace moves back without erasing: X overwrites b, c stays, and the cursor is left on
  // screen column 2.
  Put("abc\b\bX");
  EXPECT_EQ(Text(0, 0, 4), "aXc ");
  // Colours 14 on 1 give attribute 0x1E, with the background in the high nibble and the foreground
  // in the low one; cells already written keep 0x0A.
  SetWindowColours(zav_, window, 14, 1);
  // Bytes above 0x7F are drawn as characters, here over c and the blank after it.
  Put("\x80\xC9");
  EXPECT_EQ(Video().At(0, 2), (VideoCell{0x80, 0x1E}));
  EXPECT_EQ(Video().At(0, 3), (VideoCell{0xC9, 0x1E}));
  EXPECT_EQ(Video().At(0, 0), (VideoCell{'a', 0x0A}));
  EXPECT_EQ(Video().Bells(), 0u);
  Put("\a\a");
  EXPECT_EQ(Video().Bells(), 2u);
}

TEST_F(WindowOutputTest, LongLinesWrapAndTheInteriorScrollsBelowItsLastLine) {
  OpenTerminalWindow();
  for (int line = 0; line < 24; ++line) Put("line " + std::to_string(line) + "\r\n");
  // 24 line ends on 24 interior lines: the first line has scrolled away.
  EXPECT_EQ(Line(0), "line 1");
  EXPECT_EQ(Line(22), "line 23");
  EXPECT_EQ(Line(23), "");
  // A character in the last column moves on to a new line at once.
  Put(std::string(80, 'x'));
  EXPECT_EQ(Line(0), "line 2");
  EXPECT_EQ(Line(21), "line 23");
  // The 80th x filled the last column and wrapped, which scrolled once more, so the x line now
  // sits on row 22.
  EXPECT_EQ(Line(22), std::string(80, 'x'));
  EXPECT_EQ(Line(23), "");
  Put("yz");
  EXPECT_EQ(Line(23), "yz");
  // The row below the interior (the status line's) never scrolls.
  EXPECT_EQ(Video().At(24, 0), (VideoCell{0x00, 0x0A}));
  // Scrolled-in lines are blank in the current colours.
  EXPECT_EQ(Video().At(23, 79), (VideoCell{' ', 0x0A}));
}

TEST_F(WindowOutputTest, BatchesGiveTheSameScreenAsSingleBytes) {
  std::mt19937 random(7);
  std::string bytes;
  const char kMix[] = "abcdefgh ABC\r\n\t\b\a\x7f\x01\x0b\x0c\xb3\xc4";
  for (int i = 0; i < 20000; ++i) {
    // About one byte in eight comes from kMix and the rest are lower-case letters; the fixed seed
    // makes every run the same.
    bytes += (random() % 8 == 0) ? kMix[random() % (sizeof kMix - 1)]
                                 : static_cast<char>('a' + random() % 26);
  }
  FakeHost other;
  Zav single(other);
  InitVideo(single);
  OpenWindow(single, -1, -1, 24, 80, 10, 0, FRAME_AT_ONCE);
  for (char b : bytes) WindowPutChar(single, static_cast<uint8_t>(b));
  OpenTerminalWindow();
  // Chunk lengths are 1 + at % 97, so the boundaries fall in varied places: chunks start at 0, 1,
  // 3, 7, 15, 31, 63, 127 and so on.
  for (size_t at = 0; at < bytes.size(); at += 1 + at % 97) {
    Put(std::string_view(bytes).substr(at, 1 + at % 97));
  }
  for (uint16_t row = 0; row < 25; ++row) {
    ASSERT_TRUE(std::equal(Video().Row(row), Video().Row(row) + 80, other.Video().Row(row)))
        << "row " << row;
  }
  EXPECT_EQ(Cursor(),
            (std::pair<uint16_t, uint16_t>{single.screen.cursorRow, single.screen.cursorColumn}));
  EXPECT_EQ(HardwareCursor(),
            (std::pair<int, int>{other.Video().CursorRow(), other.Video().CursorColumn()}));
  EXPECT_EQ(Video().Bells(), other.Video().Bells());
}

TEST_F(WindowOutputTest, PrintfFormatsAndStopsAtItsBuffer) {
  OpenTerminalWindow();
  // The formatted text is a line end, "   <0D> ok" (10 characters) and another line end: 12
  // characters in all, leaving the cursor at the start of frame row 3.
  EXPECT_EQ(WindowPrintf(zav_, "\n   <%2.2X> %s\n", 0x0D, "ok"), 12);
  EXPECT_EQ(Line(1), "   <0D> ok");
  EXPECT_EQ(Cursor(), (std::pair<uint16_t, uint16_t>{3, 1}));
  std::string longText(600, 'q');
  // The 600 characters are cut to 511, and the count returned is the number written.
  EXPECT_EQ(WindowPrintf(zav_, "%s", longText.c_str()), 511);
  EXPECT_EQ(Line(8), std::string(31, 'q'));  // 511 = 6 x 80 + 31, from row 2
}

TEST_F(WindowOutputTest, NothingIsWrittenWithoutAWindow) {
  InitVideo(zav_);
  // With no window open, output is dropped: no cell changes, WindowPrintf reports 0 and the
  // hardware cursor stays at the origin.
  Put("abc\n");
  EXPECT_EQ(WindowPrintf(zav_, "abc"), 0);
  EXPECT_EQ(Line(0), "");
  EXPECT_EQ(HardwareCursor(), (std::pair<int, int>{0, 0}));
}

}  // namespace
}  // namespace zav
