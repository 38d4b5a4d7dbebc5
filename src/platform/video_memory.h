// The screen as the PC's text-mode video memory had it: rows x columns cells,
// each a code-page-437 character and a PC attribute, with a hardware cursor.
//
// Principles of operation. Writing cells only changes this buffer; it costs a
// store, so the screen layer may write a byte at a time. The host's renderer
// compares the buffer with what the real terminal shows and sends the
// difference before the program waits (and every few milliseconds during a
// flood), so no writer ever produces escape sequences. Every write outside the
// buffer is dropped (clipped), so callers may pass rectangles that reach off
// the screen.
//
// Rows are reached through a table of where each row's cells start, so
// scrolling a rectangle as wide as the screen (the terminal window on an
// 80-column terminal, once per received line) moves row numbers, not cells.
//
// An attribute is background x 16 + foreground, colours 0-15 in the PC's
// order (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 light grey, 8-15 their light forms); 07h is light grey on black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zav {

struct VideoCell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const VideoCell&) const = default;
};

inline constexpr uint8_t kBlankAttribute = 0x07;

// The size of a screen in character cells.
struct ScreenSize {
  uint16_t rows = 0;
  uint16_t columns = 0;
  bool operator==(const ScreenSize&) const = default;
};

// The smallest screen that holds terminal mode's window and status line.
inline constexpr ScreenSize kMinimumScreen = {25, 80};

class VideoMemory {
 public:
  // All cells blank (space, light grey on black), cursor at (0, 0), shown.
  VideoMemory(uint16_t rows, uint16_t columns);

  uint16_t Rows() const { return rows_; }
  uint16_t Columns() const { return columns_; }
  bool Contains(int row, int column) const {
    return row >= 0 && column >= 0 && row < rows_ && column < columns_;
  }

  // The cells of one row (`Columns()` of them); `row` must be on the screen.
  const VideoCell* Row(uint16_t row) const { return &cells_[rowStart_[row]]; }
  VideoCell* Row(uint16_t row) { return &cells_[rowStart_[row]]; }
  const VideoCell& At(uint16_t row, uint16_t column) const { return Row(row)[column]; }

  // One cell; nothing when (row, column) is off the screen.
  void Put(int row, int column, uint8_t character, uint8_t attribute) {
    if (Contains(row, column)) Row(static_cast<uint16_t>(row))[column] = {character, attribute};
  }
  // `count` cells from (row, column) rightwards, on that row only; clipped.
  void Fill(int row, int column, int count, uint8_t character, uint8_t attribute);
  // `cells` from (row, column) rightwards, on that row only; clipped.
  void PutCells(int row, int column, std::span<const VideoCell> cells);
  // Copies the cells of (row, column)..(row, column + count - 1) into `out`,
  // leaving out those off the screen; returns how many were copied.
  size_t ReadCells(int row, int column, int count, VideoCell* out) const;
  // Scrolls the rectangle (top, left)-(bottom, right), corners included, up
  // by `lines`; the lines that come in at the bottom are blanks in
  // `attribute`. `lines` 0 (or at least the height) blanks the whole
  // rectangle. The part of the rectangle off the screen is ignored.
  void ScrollUp(int top, int left, int bottom, int right, int lines, uint8_t attribute);
  // Blanks the whole screen in light grey on black and homes the cursor.
  void Clear();

  // The hardware cursor. A position off the screen hides it.
  void SetCursor(int row, int column) {
    cursorRow_ = row;
    cursorColumn_ = column;
  }
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
  // True when the cursor is switched on and lies on the screen.
  bool CursorShown() const { return cursorVisible_ && Contains(cursorRow_, cursorColumn_); }

  // The console's bell: counted here and sounded by the renderer.
  void RingBell() { ++bells_; }
  uint32_t Bells() const { return bells_; }

 private:
  uint16_t rows_;
  uint16_t columns_;
  std::vector<VideoCell> cells_;
  std::vector<size_t> rowStart_;  // index in cells_ of each row's first cell
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  bool cursorVisible_ = true;
  uint32_t bells_ = 0;
};

}  // namespace zav
