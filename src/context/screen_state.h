// The text-window layer's state: the screen it draws on and the window table.
//
// Screen positions are 0-based (row 0 is the top line). A window's corners
// are its frame lines and may lie off the screen; its interior is rows
// top+1 .. bottom-1 and columns left+1 .. right-1, and its cursor is counted
// from the frame corner, so (1, 1) is the first interior cell.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/video_memory.h"

namespace zav {

// A frame style: 0-4 selects a row of the frame table and opens the window
// with the growing animation; 16-20 draws the same frame at once.
using FrameStyle = uint16_t;
inline constexpr FrameStyle FRAME_NONE = 0;
inline constexpr FrameStyle FRAME_SINGLE = 1;
inline constexpr FrameStyle FRAME_DOUBLE = 2;
inline constexpr FrameStyle FRAME_DOUBLE_VERTICAL = 3;
inline constexpr FrameStyle FRAME_DOUBLE_HORIZONTAL = 4;
inline constexpr FrameStyle FRAME_AT_ONCE = 16;

struct TextWindow {
  uint8_t state = 0;   // 0 free, 1 open
  uint8_t parent = 0;  // the window current when this one was opened (0 none)
  uint8_t child = 0;   // the window opened while this one was current (0 none)
  int16_t top = 0;
  int16_t left = 0;
  int16_t bottom = 0;
  int16_t right = 0;
  uint16_t cursorRow = 0;  // relative to the frame corner
  uint16_t cursorColumn = 0;
  FrameStyle frameStyle = 0;
  uint8_t attribute = 0;       // text attribute (SetWindowColours changes it)
  uint8_t frameAttribute = 0;  // attribute given at open, kept
  // The screen cells under the window (the on-screen part of its rectangle,
  // row by row), saved at open and kept for the run.
  std::vector<VideoCell> savedCells;
};

// Window numbers run from 1; entry 0 is never a window.
inline constexpr uint16_t kWindowTableSize = 50;

struct ScreenState {
  uint16_t detected = 0;  // 1 once InitVideo has run
  uint16_t columns = 80;
  uint16_t rows = 25;
  uint16_t currentAttribute = 7;  // low byte: attribute of every cell written
  uint16_t currentWindow = 0;     // 0: none
  // The current window's frame lines, reckoned in 8 bits (-1 is 255, and
  // 255 + 1 is 0 again).
  uint8_t regionTop = 0;
  uint8_t regionBottom = 0;
  uint8_t regionLeft = 0;
  uint8_t regionRight = 0;
  uint16_t cursorRow = 0;  // the current window's cursor
  uint16_t cursorColumn = 0;
  uint16_t height = 0;  // bottom - top of the current window
  uint16_t width = 0;   // right - left
  std::array<TextWindow, kWindowTableSize> windows;
  VideoMemory* video = nullptr;  // the host's cells, set by InitVideo
};

}  // namespace zav
