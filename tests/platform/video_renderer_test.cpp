// The bytes the renderer sends a terminal for changes of the cells.
#include "platform/video_renderer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/video_encoding.h"

namespace zav {
namespace {

class VideoRendererTest : public ::testing::Test {
 protected:
  // Renders once and returns what would reach the terminal.
  std::string Render(ScreenSize size = {25, 80}) {
    // The renderer appends to out, so each call returns only the bytes of that render.
    std::string out;
    renderer_.Render(video_, size, out);
    return out;
  }
  // The first render after showing the cells: everything.
  void Settle() { ASSERT_FALSE(Render().empty()); }

  VideoMemory video_{25, 80};
  VideoRenderer renderer_;
};

TEST_F(VideoRendererTest, TheFirstRenderPaintsEveryCell) {
  std::string out = Render();
  // The first render begins with an attribute reset, cursor home and a screen clear.
  ASSERT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  // Blanks are written as cells, never left to an erase.
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 25 * 80);
  // Attribute 07h, the fixture's blank cells, is SGR 37;40.
  EXPECT_NE(out.find("\x1b[37;40m"), std::string::npos);
  // Nothing changed since the last render, so nothing is sent: the renderer keeps what the
  // terminal already shows.
  EXPECT_EQ(Render(), "");
}

TEST_F(VideoRendererTest, OnlyChangedCellsAreSentInOneBatch) {
  Settle();
  // Each case starts from the cells of the first render, colours 07h in
  // force on the terminal after its reset.
  struct Case {
    const char* what;
    void (*change)(VideoMemory&);
    std::string bytes;
  };
  const Case cases[] = {
      {"three cells in new colours",
       [](VideoMemory& v) {
         // Row 4 and column 9 are sent as the 1-based move "5;10H". The cursor is hidden around
         // the batch and then put back at its own place, 1;1.
         v.PutCells(4, 9, std::vector<VideoCell>{{'a', 0x1B}, {'b', 0x1B}, {'c', 0x1B}});
       },
       "\x1b[?25l\x1b[5;10H\x1b[96;44mabc\x1b[1;1H\x1b[?25h"},
      {"runs a few cells apart go as one",
       [](VideoMemory& v) {
         // A three-cell gap is sent as the unchanged blanks themselves, with one cursor move.
         v.Put(2, 0, 'x', 0x07);
         v.Put(2, 4, 'y', 0x07);
       },
       "\x1b[?25l\x1b[3;1Hx   y\x1b[1;1H\x1b[?25h"},
      {"runs far apart get a cursor move each",
       [](VideoMemory& v) {
         // With nine cells between them, each run gets its own cursor move instead.
         v.Put(2, 0, 'x', 0x07);
         v.Put(2, 10, 'y', 0x07);
       },
       "\x1b[?25l\x1b[3;1Hx\x1b[3;11Hy\x1b[1;1H\x1b[?25h"},
      {"code page 437 as UTF-8",
       [](VideoMemory& v) {
         // Code page 437 characters go out as UTF-8; character 00h is sent as a blank.
         v.Put(0, 1, 0xC9, 0x07);
         v.Put(0, 2, 0x00, 0x07);
         v.Put(0, 3, 0x01, 0x07);
       },
       "\x1b[?25l\x1b[1;2H\xE2\x95\x94 \xE2\x98\xBA\x1b[1;1H\x1b[?25h"},
      {"the cursor alone moves", [](VideoMemory& v) { v.SetCursor(23, 5); }, "\x1b[24;6H"},
      {"the cursor off the screen is hidden", [](VideoMemory& v) { v.SetCursor(-1, 5); },
       "\x1b[?25l"},
      {"the bell", [](VideoMemory& v) { v.RingBell(); }, "\a"},
      {"the bottom-right cell", [](VideoMemory& v) { v.Put(24, 79, 'z', 0x1B); },
       "\x1b[?25l\x1b[25;80H\x1b[96;44mz\x1b[1;1H\x1b[?25h"},
  };
  // Each case changes the cells, expects its exact bytes once and then silence. It then restores
  // the cells and the cursor and renders again, so the renderer's record matches the terminal
  // before the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VideoMemory before = video_;
    c.change(video_);
    EXPECT_EQ(Render(), c.bytes);
    EXPECT_EQ(Render(), "");
    // Back to the cells the terminal showed before (for the next case).
    video_ = before;
    // The cursor goes back to 0,0, where the first render left it.
    video_.SetCursor(0, 0);
    Render();
  }
}

TEST_F(VideoRendererTest, ColoursFollowThePcOrder) {
  struct Case {
    uint8_t attribute;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, "\x1b[37;40m"}, {0x1B, "\x1b[96;44m"},  {0x0A, "\x1b[92;40m"}, {0x4E, "\x1b[93;41m"},
      {0x62, "\x1b[32;43m"}, {0xF0, "\x1b[30;107m"}, {0x35, "\x1b[35;46m"}, {0x89, "\x1b[94;100m"},
  };
  // Low nibble is the foreground and high nibble the background, with PC colour order mapped to
  // SGR colours. For example, 1Bh has background 1 (blue, 44) and foreground B (bright cyan, 96);
  // in F0h the background F goes to the bright range as 107.
  for (const Case& c : cases) EXPECT_EQ(AttributeToSgr(c.attribute), c.sgr) << int(c.attribute);
}

TEST_F(VideoRendererTest, ATerminalTooSmallGetsAMessageAndARepaintWhenLargeAgain) {
  Settle();
  // One row short: the terminal gets a message naming the required and the actual size instead of
  // the cells.
  std::string out = Render({24, 80});
  EXPECT_NE(out.find("at least 80x25"), std::string::npos);
  EXPECT_NE(out.find("This one has 80x24."), std::string::npos);
  EXPECT_EQ(Render({24, 80}), "");
  video_.Put(0, 0, 'q', 0x07);
  // While the terminal is too small, changes are held back; the 'q' appears only in the repaint
  // after it grows.
  EXPECT_EQ(Render({24, 80}), "");
  out = Render({25, 80});
  // Back at full size, everything is repainted from the clear, not just the changes.
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_NE(out.find('q'), std::string::npos);
}

TEST_F(VideoRendererTest, CellsBeyondTheTerminalAreNotSent) {
  // Cells beyond 25×80 are never sent, so 'r' at row 26 and 'c' at column 90 stay out and exactly
  // 2000 blank cells are written.
  VideoMemory wide(30, 100);
  wide.Put(26, 10, 'r', 0x07);
  wide.Put(10, 90, 'c', 0x07);
  std::string out;
  renderer_.Render(wide, {25, 80}, out);
  EXPECT_EQ(out.find('r'), std::string::npos);
  EXPECT_EQ(out.find('c'), std::string::npos);
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 25 * 80);
}

}  // namespace
}  // namespace zav
