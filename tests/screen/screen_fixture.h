// Test support for the window layer: a fresh context on the fake host (an
// 80x25 terminal) and readers of the cells.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "context/zav.h"
#include "support/fake_host.h"
#include "screen/text_window.h"

namespace zav {

class ScreenTest : public ::testing::Test {
 protected:
  VideoMemory& Video() { return host_.Video(); }
  // The characters of `count` cells of a screen row from `column`.
  std::string Text(uint16_t row, uint16_t column = 0, uint16_t count = 80) {
    std::string text;
    for (uint16_t c = column; c < column + count; ++c) {
      text += static_cast<char>(Video().At(row, c).character);
    }
    return text;
  }
  // The text of a row without its trailing blanks.
  std::string Line(uint16_t row) {
    std::string text = Text(row, 0, Video().Columns());
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  void Put(std::string_view bytes) {
    WindowPutChars(zav_, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  void PutEach(std::string_view bytes) {
    for (char c : bytes) WindowPutChar(zav_, static_cast<uint8_t>(c));
  }
  // The terminal window of terminal mode: frame lines off the screen at the
  // top, left and right, interior on rows 0-23, light green on black.
  uint16_t OpenTerminalWindow() {
    InitVideo(zav_);
    return OpenWindow(zav_, -1, -1, 24, 80, 10, 0, FRAME_AT_ONCE + FRAME_NONE);
  }
  // The window's cursor as (row, column) counted from its frame corner.
  std::pair<uint16_t, uint16_t> Cursor() {
    return {zav_.screen.cursorRow, zav_.screen.cursorColumn};
  }
  std::pair<int, int> HardwareCursor() { return {Video().CursorRow(), Video().CursorColumn()}; }

  FakeHost host_;
  Zav zav_{host_};
};

}  // namespace zav
