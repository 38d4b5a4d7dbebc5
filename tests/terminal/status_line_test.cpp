/*
 * Tests the status line: its text built from COM1's settings, the capture state and the free
 * capture space, and its drawing as 80 cells on screen row 24 with attribute 1Bh.
 */
#include "terminal/status_line.h"

#include <gtest/gtest.h>

#include "terminal/capture_buffer.h"
#include "terminal/terminal_fixture.h"

namespace zav::testing {
namespace {

class StatusLineTest : public TerminalTest {};

TEST_F(StatusLineTest, TextShowsPortSpeedDtrCaptureAndFreeSpace) {
  EXPECT_EQ(StatusLineText(zav),
            "    Com:1    Speed:    9600    Dtr:ON     Capture:OFF    Free Memory: 640K");
  // Divisor 7 shows as 115200 / 7 = 16457.14. One full capture block brings free memory from 640K
  // to 624K.
  zav.portSettings[1].divisor = 7;
  zav.portSettings[1].dtr = 0;
  ASSERT_EQ(StartCapture(zav), 1);
  std::string block(kCaptureBlockBytes, 'x');
  StoreCaptureBytes(zav, reinterpret_cast<const uint8_t*>(block.data()), block.size());
  EXPECT_EQ(StatusLineText(zav),
            "    Com:1    Speed:16457.14    Dtr:OFF    Capture:ON     Free Memory: 624K");
}

TEST_F(StatusLineTest, CellsFillTheBottomRowInLightCyanOnBlue) {
  OpenTerminalWindow();
  DrawStatusLine(zav);
  std::string expected =
      "    Com:1    Speed:    9600    Dtr:ON     Capture:OFF    Free Memory: 640K      ";
  // The text is padded with blanks to exactly 80 cells.
  ASSERT_EQ(expected.size(), 80u);
  for (uint16_t column = 0; column < 80; ++column) {
    const VideoCell& cell = host.Video().At(24, column);
    EXPECT_EQ(cell.character, static_cast<uint8_t>(expected[column])) << column;
    EXPECT_EQ(cell.attribute, 0x1B) << column;
  }
}

TEST_F(StatusLineTest, LongTextIsCutAtEightyCells) {
  // 86 characters are cut to 80, so the b never appears. Text shorter than 80 is padded with
  // blanks.
  auto cells = StatusLineCells(std::string(85, 'a') + "b");
  EXPECT_EQ(cells[79].character, 'a');
  EXPECT_EQ(StatusLineCells("ab")[2].character, ' ');
}

}  // namespace
}  // namespace zav::testing
