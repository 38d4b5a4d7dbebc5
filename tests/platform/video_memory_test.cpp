// The cells: scrolling (whole rows and part of them), clipping at the edges.
#include "platform/video_memory.h"

#include <gtest/gtest.h>

#include <string>

namespace zav {
namespace {

class VideoMemoryTest : public ::testing::Test {
 protected:
  // Each row filled with its own letter: row 0 "AAAA...", row 1 "BBBB...".
  VideoMemoryTest() {
    // Ten rows of twenty cells, row r holding the letter 'A' + r with attribute 7, so a column
    // read top to bottom spells "ABCDEFGHIJ" until something moves.
    for (int row = 0; row < 10; ++row) video_.Fill(row, 0, 20, static_cast<uint8_t>('A' + row), 7);
  }
  // One character per row, so each scroll case can be checked against a ten-letter string.
  std::string Column(int column) {
    std::string text;
    for (uint16_t row = 0; row < video_.Rows(); ++row) {
      text += static_cast<char>(video_.At(row, static_cast<uint16_t>(column)).character);
    }
    return text;
  }
  VideoMemory video_{10, 20};
};

TEST_F(VideoMemoryTest, ScrollingMovesRowsUpAndBlanksThoseComingIn) {
  struct Case {
    const char* what;
    int top, left, bottom, right, lines;
    std::string inside, outside;  // a column inside the rectangle, one outside
  };
  // For example, "part of the rows by two" covers rows 2 to 5 and columns 5 to 9. Rows 4 and 5 (E,
  // F) move up to rows 2 and 3 and rows 4 and 5 are blanked, so column 5 reads "ABEF  GHIJ" while
  // column 0, outside, is unchanged. "Reaching past the bottom" is clipped to rows 7 to 9, giving
  // "ABCDEFGIJ ".
  const Case cases[] = {
      {"whole rows by one", 2, 0, 5, 19, 1, "ABDEF GHIJ", "ABDEF GHIJ"},
      {"part of the rows by two", 2, 5, 5, 9, 2, "ABEF  GHIJ", "ABCDEFGHIJ"},
      {"zero lines blanks the rectangle", 2, 5, 5, 9, 0, "AB    GHIJ", "ABCDEFGHIJ"},
      {"as many lines as the height blank it", 2, 0, 5, 19, 4, "AB    GHIJ", "AB    GHIJ"},
      {"reaching past the bottom", 7, 0, 12, 19, 1, "ABCDEFGIJ ", "ABCDEFGIJ "},
      {"reaching past every edge", -1, -1, 10, 20, 3, "DEFGHIJ   ", "DEFGHIJ   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VideoMemory saved = video_;
    // 0x1E is the attribute given to every blanked cell, which the check at the first blank
    // confirms.
    video_.ScrollUp(c.top, c.left, c.bottom, c.right, c.lines, 0x1E);
    // A negative left edge is clipped to column 0. When the rectangle starts right of column 0,
    // column 0 serves as the outside column; otherwise column 19 must match the inside one.
    EXPECT_EQ(Column(std::max(c.left, 0)), c.inside);
    EXPECT_EQ(Column(c.left > 0 ? 0 : 19), c.left > 0 ? c.outside : c.inside);
    EXPECT_EQ(Column(15), c.right >= 15 ? c.inside : "ABCDEFGHIJ");
    size_t blank = c.inside.find(' ');
    if (blank != std::string::npos) {
      EXPECT_EQ(video_.At(static_cast<uint16_t>(blank), static_cast<uint16_t>(std::max(c.left, 0))),
                (VideoCell{' ', 0x1E}));
    }
    // Each case starts from the unscrolled cells.
    video_ = saved;
  }
}

TEST_F(VideoMemoryTest, WritesAndReadsOffTheScreenAreClipped) {
  // Ten cells from column 15 are clipped to columns 15 to 19.
  video_.Fill(0, 15, 10, 'x', 7);
  // Row -1 is off the screen, so nothing is written.
  video_.Fill(-1, 0, 5, 'y', 7);
  // Starting at column -2, 'a' and 'b' fall off the left edge and only 'c' lands, at column 0.
  video_.PutCells(1, -2, std::vector<VideoCell>{{'a', 7}, {'b', 7}, {'c', 7}});
  video_.Put(10, 0, 'z', 7);
  EXPECT_EQ(video_.At(0, 14).character, 'A');
  EXPECT_EQ(video_.At(0, 19).character, 'x');
  EXPECT_EQ(video_.At(1, 0).character, 'c');
  EXPECT_EQ(video_.At(1, 1).character, 'B');
  VideoCell out[30];
  // Starting at column -5 for 30 cells, only the 20 cells of the row are copied, beginning with
  // column 0.
  EXPECT_EQ(video_.ReadCells(1, -5, 30, out), 20u);
  EXPECT_EQ(out[0].character, 'c');
  // A row past the bottom copies nothing.
  EXPECT_EQ(video_.ReadCells(10, 0, 5, out), 0u);
  EXPECT_EQ(Column(0), "AcCDEFGHIJ");
}

}  // namespace
}  // namespace zav
