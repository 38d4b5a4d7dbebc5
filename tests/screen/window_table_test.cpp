// Opening, selecting, colouring, clearing and placing the cursor of windows;
// the opening animation; the screen's size check.
#include "screen/screen_cells.h"
#include "screen_fixture.h"

namespace zav {
namespace {

using WindowTableTest = ScreenTest;

TEST_F(WindowTableTest, TheTerminalWindowCoversTheTop24Rows) {
  Video().Fill(24, 0, 80, 'S', 0x1B);
  EXPECT_EQ(OpenTerminalWindow(), 1);
  const TextWindow& window = zav_.screen.windows[1];
  EXPECT_EQ(window.attribute, 0x0A);
  EXPECT_EQ(window.frameAttribute, 0x0A);
  // Interior rows 0-23, all 80 columns, blank light green on black.
  for (uint16_t row = 0; row < 24; ++row) {
    for (uint16_t column = 0; column < 80; ++column) {
      ASSERT_EQ(Video().At(row, column), (VideoCell{' ', 0x0A})) << row << "," << column;
    }
  }
  // The bottom frame line, of no visible frame, is the screen's last row.
  EXPECT_EQ(Video().At(24, 0), (VideoCell{0x00, 0x0A}));
  EXPECT_EQ(Video().At(24, 79), (VideoCell{0x00, 0x0A}));
  // The first interior cell is screen cell (0, 0), and the cursor is there.
  EXPECT_EQ(Cursor(), (std::pair<uint16_t, uint16_t>{1, 1}));
  EXPECT_EQ(HardwareCursor(), (std::pair<int, int>{0, 0}));
  EXPECT_EQ(zav_.screen.height, 25);
  EXPECT_EQ(zav_.screen.width, 81);
  // Only the part of the rectangle on the screen is saved: the old last row among it.
  ASSERT_EQ(window.savedCells.size(), 25u * 80u);
  EXPECT_EQ(window.savedCells[24 * 80], (VideoCell{'S', 0x1B}));
}

TEST_F(WindowTableTest, TheOpeningAnimationGrowsFromTheCentre) {
  const std::vector<WindowBox> expected = {
      {8, 37, 12, 43}, {7, 35, 13, 45}, {6, 33, 14, 47}, {5, 31, 15, 49}, {5, 29, 15, 51},
      {5, 27, 15, 53}, {5, 25, 15, 55}, {5, 23, 15, 57}, {5, 21, 15, 59}, {5, 20, 15, 60}};
  EXPECT_EQ(OpeningBoxes({5, 20, 15, 60}), expected);
  // Windows too narrow to have been asked for still end.
  EXPECT_EQ(OpeningBoxes({5, 20, 15, 20}).back(), (WindowBox{5, 19, 15, 21}));
}

TEST_F(WindowTableTest, AnAnimatedWindowEndsWithItsFrameAndABlankInterior) {
  InitVideo(zav_);
  Video().Fill(10, 0, 80, '#', 0x07);
  EXPECT_EQ(OpenWindow(zav_, 5, 20, 15, 60, 14, 1, FRAME_DOUBLE), 1);
  struct Expected {
    uint16_t row, column;
    uint8_t character, attribute;
  };
  const Expected cells[] = {
      {5, 20, 0xC9, 0x1E},  {5, 21, 0xCD, 0x1E},  {5, 60, 0xBB, 0x1E},  {10, 20, 0xBA, 0x1E},
      {10, 60, 0xBA, 0x1E}, {15, 20, 0xC8, 0x1E}, {15, 59, 0xCD, 0x1E}, {15, 60, 0xBC, 0x1E},
      {6, 21, ' ', 0x1E},   {10, 40, ' ', 0x1E},  {14, 59, ' ', 0x1E},  {10, 19, '#', 0x07},
      {10, 61, '#', 0x07},  {4, 20, ' ', 0x07},   {16, 60, ' ', 0x07},
  };
  for (const Expected& e : cells) {
    EXPECT_EQ(Video().At(e.row, e.column), (VideoCell{e.character, e.attribute}))
        << e.row << "," << e.column;
  }
  EXPECT_EQ(HardwareCursor(), (std::pair<int, int>{6, 21}));
  // The cells under it were saved before it was drawn.
  const TextWindow& window = zav_.screen.windows[1];
  ASSERT_EQ(window.savedCells.size(), 11u * 41u);
  EXPECT_EQ(window.savedCells[5 * 41], (VideoCell{'#', 0x07}));
}

TEST_F(WindowTableTest, OpenRefusesLowWindowsAndAFiftiethWindow) {
  InitVideo(zav_);
  EXPECT_EQ(OpenWindow(zav_, 5, 5, 6, 20, 15, 1, FRAME_SINGLE + FRAME_AT_ONCE), 0);
  EXPECT_EQ(Video().At(5, 5), VideoCell{});
  EXPECT_EQ(zav_.screen.currentWindow, 0);
  for (uint16_t n = 1; n <= 49; ++n) {
    ASSERT_EQ(OpenWindow(zav_, 2, 2, 6, 8, 15, 1, FRAME_SINGLE + FRAME_AT_ONCE), n);
  }
  EXPECT_EQ(OpenWindow(zav_, 10, 10, 14, 20, 15, 1, FRAME_SINGLE + FRAME_AT_ONCE), 0);
  EXPECT_EQ(Video().At(10, 10), VideoCell{});
  // Each window's parent is the one current when it opened.
  EXPECT_EQ(zav_.screen.windows[1].parent, 0);
  EXPECT_EQ(zav_.screen.windows[2].parent, 1);
  EXPECT_EQ(zav_.screen.windows[1].child, 2);
}

TEST_F(WindowTableTest, WindowOperationsRefuseAWindowThatIsNotOpen) {
  InitVideo(zav_);
  EXPECT_EQ(SelectWindow(zav_, 0), 1);  // none is current
  for (uint16_t number : {0, 3, 49, 50, 200}) {
    SCOPED_TRACE(number);
    if (number != 0) {
      EXPECT_EQ(SelectWindow(zav_, number), 0);
    }
    EXPECT_EQ(ClearWindow(zav_, number), 0);
    EXPECT_EQ(SetWindowCursor(zav_, number, 1, 1), 0);
    SetWindowColours(zav_, number, 15, 4);
  }
  EXPECT_EQ(zav_.screen.currentAttribute, 7);
  EXPECT_EQ(WindowReadLine(zav_, nullptr, 3), 0);
}

TEST_F(WindowTableTest, EachWindowKeepsItsCursorAndColours) {
  uint16_t terminal = OpenTerminalWindow();
  Put("hello");
  uint16_t box = OpenWindow(zav_, 5, 20, 15, 60, 14, 1, FRAME_SINGLE + FRAME_AT_ONCE);
  Put("in box");
  EXPECT_EQ(Text(6, 21, 6), "in box");
  EXPECT_EQ(SelectWindow(zav_, terminal), 1);
  EXPECT_EQ(zav_.screen.currentAttribute, 0x0A);
  Put("!");
  EXPECT_EQ(Text(0, 0, 6), "hello!");
  SetWindowColours(zav_, box, 15, 4);
  EXPECT_EQ(zav_.screen.currentAttribute, 0x0A);  // not the current window
  EXPECT_EQ(zav_.screen.windows[box].frameAttribute, 0x1E);
  EXPECT_EQ(SetWindowCursor(zav_, box, 2, 3), 1);
  EXPECT_EQ(HardwareCursor(), (std::pair<int, int>{7, 23}));
  Put("x");
  EXPECT_EQ(Video().At(7, 23), (VideoCell{'x', 0x4F}));
}

TEST_F(WindowTableTest, ClearWindowBlanksTheInteriorAndHomesTheCursor) {
  uint16_t window = OpenTerminalWindow();
  PutScreenCells(zav_, 24, 0, std::vector<VideoCell>(90, VideoCell{'s', 0x1B}));
  Put("some text\r\nmore");
  SetWindowColours(zav_, window, 11, 0);
  EXPECT_EQ(ClearWindow(zav_, window), 1);
  EXPECT_EQ(Line(0), "");
  EXPECT_EQ(Video().At(1, 0), (VideoCell{' ', 0x0B}));
  EXPECT_EQ(Cursor(), (std::pair<uint16_t, uint16_t>{1, 1}));
  EXPECT_EQ(HardwareCursor(), (std::pair<int, int>{0, 0}));
  // The status line below the interior stays; cells beyond the screen were left out.
  EXPECT_EQ(Video().At(24, 79), (VideoCell{'s', 0x1B}));
}

TEST_F(WindowTableTest, TheCellsTakeTheTerminalsSize) {
  host_.SetTerminalSize({50, 132});
  OpenTerminalWindow();
  EXPECT_EQ(zav_.screen.rows, 50);
  EXPECT_EQ(zav_.screen.columns, 132);
  // The right frame line now lies on the screen: no visible frame, in the
  // window's colours; beyond it and below the bottom line nothing changed.
  EXPECT_EQ(Video().At(0, 80), (VideoCell{0x00, 0x0A}));
  EXPECT_EQ(Video().At(24, 80), (VideoCell{0x00, 0x0A}));
  EXPECT_EQ(Video().At(0, 81), VideoCell{});
  EXPECT_EQ(Video().At(25, 0), VideoCell{});
}

TEST_F(WindowTableTest, TerminalModeNeedsATerminalOfAtLeast80x25) {
  struct Case {
    ScreenSize size;
    std::string problem;
  };
  const Case cases[] = {
      {{25, 80}, ""},
      {{60, 200}, ""},
      {{24, 80},
       "   Terminal Emulation needs a terminal of at least 80x25 characters; "
       "this one has 80x24."},
      {{25, 79},
       "   Terminal Emulation needs a terminal of at least 80x25 characters; "
       "this one has 79x25."},
      {{0, 0}, "   Terminal Emulation needs a terminal."},
  };
  for (const Case& c : cases) {
    host_.SetTerminalSize(c.size);
    EXPECT_EQ(TerminalModeScreenProblem(zav_), c.problem);
  }
}

}  // namespace
}  // namespace zav
