// The current window's geometry as the layer keeps it in `ScreenState`:
// moving it between a window's record and the layer, and the hardware cursor.
#pragma once

#include <cstdint>

#include "context/screen_state.h"

namespace zav {

// Keeps the layer's cursor in the current window's record (if any).
inline void StoreCursor(ScreenState& screen) {
  if (screen.currentWindow == 0) return;
  TextWindow& window = screen.windows[screen.currentWindow];
  window.cursorRow = screen.cursorRow;
  window.cursorColumn = screen.cursorColumn;
}

// Loads a window's corners (in 8 bits), cursor, height and width.
inline void LoadGeometry(ScreenState& screen, uint16_t number) {
  const TextWindow& window = screen.windows[number];
  screen.regionTop = static_cast<uint8_t>(window.top);
  screen.regionBottom = static_cast<uint8_t>(window.bottom);
  screen.regionLeft = static_cast<uint8_t>(window.left);
  screen.regionRight = static_cast<uint8_t>(window.right);
  screen.cursorRow = window.cursorRow;
  screen.cursorColumn = window.cursorColumn;
  screen.height = static_cast<uint16_t>(window.bottom - window.top);
  screen.width = static_cast<uint16_t>(window.right - window.left);
}

// The screen cell of a position counted from the frame corner, reckoned in
// 8 bits as the layer's region is (a corner at -1 plus 1 is row or column 0).
inline uint8_t ScreenRow(const ScreenState& screen, uint16_t row) {
  return static_cast<uint8_t>(screen.regionTop + row);
}
inline uint8_t ScreenColumn(const ScreenState& screen, uint16_t column) {
  return static_cast<uint8_t>(screen.regionLeft + column);
}

// Puts the hardware cursor on the layer's cursor.
inline void PlaceHardwareCursor(ScreenState& screen) {
  screen.video->SetCursor(ScreenRow(screen, screen.cursorRow),
                          ScreenColumn(screen, screen.cursorColumn));
}

}  // namespace zav
