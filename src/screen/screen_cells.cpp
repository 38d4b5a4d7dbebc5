/*
 * Draws window frames and blanked interiors into video memory and computes the growing boxes of
 * the opening animation. FrameCharactersOf maps a style to a row of code-page-437 frame
 * characters. DrawFrame lays down the top and bottom lines with their corners, then the sides
 * between them, and AnimateOpening draws each box from OpeningBoxes, frame first and then
 * interior. SaveCells reads back the on-screen part of a box.
 */
#include "screen/screen_cells.h"

#include <algorithm>
#include <array>

namespace zav {

namespace {

// Corners, lines: top-left, horizontal, top-right, vertical, bottom-left,
// bottom-right.
constexpr std::array<FrameCharacters, 5> kFrameTable = {{
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // no visible frame
    {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},  // single line
    {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},  // double line
    {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD},  // double vertical, single horizontal
    {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},  // single vertical, double horizontal
}};

// The line fills the right - left - 1 cells between the two corners.
void DrawHorizontal(VideoMemory& video, int row, const WindowBox& box, uint8_t leftCorner,
                    uint8_t line, uint8_t rightCorner, uint8_t attribute) {
  video.Put(row, box.left, leftCorner, attribute);
  video.Fill(row, box.left + 1, box.right - box.left - 1, line, attribute);
  video.Put(row, box.right, rightCorner, attribute);
}

}  // namespace

const FrameCharacters& FrameCharactersOf(FrameStyle style) {
  // Only the low four bits select the row, so 16-20 give 0-4; any row past the table falls back to
  // row 0, whose characters are all zero.
  size_t row = style & 0x0F;
  return kFrameTable[row < kFrameTable.size() ? row : 0];
}

void DrawFrame(VideoMemory& video, const WindowBox& box, FrameStyle style, uint8_t attribute) {
  const FrameCharacters& frame = FrameCharactersOf(style);
  DrawHorizontal(video, box.top, box, frame.topLeft, frame.horizontal, frame.topRight, attribute);
  // Sides cover only the rows strictly between top and bottom, so the corners stay.
  for (int row = box.top + 1; row < box.bottom; ++row) {
    video.Put(row, box.left, frame.vertical, attribute);
    video.Put(row, box.right, frame.vertical, attribute);
  }
  DrawHorizontal(video, box.bottom, box, frame.bottomLeft, frame.horizontal, frame.bottomRight,
                 attribute);
}

void BlankInterior(VideoMemory& video, const WindowBox& box, uint8_t attribute) {
  // A scroll of zero lines blanks the rectangle inside the frame lines.
  video.ScrollUp(box.top + 1, box.left + 1, box.bottom - 1, box.right - 1, 0, attribute);
}

std::vector<WindowBox> OpeningBoxes(const WindowBox& final) {
  // For final (0,0,24,79): halves 12 and 39, the centre rows 12/12 widen to 11/13, and columns
  // start at 39/40.
  int halfHeight = (final.bottom - final.top) / 2;
  int halfWidth = (final.right - final.left) / 2;
  int top = final.top + halfHeight;
  int bottom = final.bottom - halfHeight;
  // Equal edges are pulled one apart, so even the first box has a gap between its lines.
  if (top == bottom) --top, ++bottom;
  int left = final.left + halfWidth;
  int right = final.right - halfWidth;
  if (left == right) --left, ++right;
  std::vector<WindowBox> boxes;
  // `>` rather than `!=`: a window narrower or lower than two cells starts
  // beyond its own edge and must not grow for ever.
  while (top > final.top || left > final.left) {
    // Each axis stops separately at its edge; in the example the rows reach 0 after 11 steps while
    // the columns keep growing.
    if (top > final.top) --top, ++bottom;
    // A single column is left, so the last step is one column; left then lands on final.left
    // instead of passing it. In the example this is step 20, which gives (0,0,24,79).
    if (left == final.left + 1) {
      --left, ++right;
    } else if (left > final.left) {
      left -= 2, right += 2;
    }
    boxes.push_back({static_cast<int16_t>(top), static_cast<int16_t>(left),
                     static_cast<int16_t>(bottom), static_cast<int16_t>(right)});
  }
  return boxes;
}

void AnimateOpening(VideoMemory& video, const WindowBox& final, FrameStyle style,
                    uint8_t attribute) {
  for (const WindowBox& box : OpeningBoxes(final)) {
    DrawFrame(video, box, style, attribute);
    BlankInterior(video, box, attribute);
  }
}

std::vector<VideoCell> SaveCells(const VideoMemory& video, const WindowBox& box) {
  std::vector<VideoCell> cells;
  int width = box.right - box.left + 1;
  // A box with no width yields no cells.
  if (width <= 0) return cells;
  std::vector<VideoCell> row(static_cast<size_t>(width));
  // Rows are clipped to the screen here; columns are clipped by ReadCells, whose copied count
  // limits what is kept.
  int last = std::min<int>(box.bottom, video.Rows() - 1);
  for (int r = std::max<int>(box.top, 0); r <= last; ++r) {
    size_t copied = video.ReadCells(r, box.left, width, row.data());
    cells.insert(cells.end(), row.begin(), row.begin() + static_cast<ptrdiff_t>(copied));
  }
  return cells;
}

}  // namespace zav
