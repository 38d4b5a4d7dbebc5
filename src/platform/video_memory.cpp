/*
 * Cells live in one vector, and rowStart_ holds each row's offset into it, so ScrollUp can move
 * whole rows by rotating offsets instead of copying cells. Every read and write clips its range to
 * the grid with Clip: a row off the screen does nothing, and columns are cut to 0..columns-1, so
 * callers may pass rectangles that hang over any edge.
 */
#include "platform/video_memory.h"

#include <algorithm>
#include <cstring>

namespace zav {

namespace {

// The part of [from, from + count) that lies in [0, limit): its first index
// and length (length 0 when nothing does).
struct Span {
  int first;
  int length;
};

// A negative count counts as 0. Example: from -3, count 10, limit 80 gives first 0 and length 7;
// from 78, count 5 gives first 78 and length 2.
Span Clip(int from, int count, int limit) {
  int first = std::max(from, 0);
  int end = std::min(from + std::max(count, 0), limit);
  return {first, std::max(end - first, 0)};
}

}  // namespace

VideoMemory::VideoMemory(uint16_t rows, uint16_t columns)
    : rows_(rows), columns_(columns), cells_(static_cast<size_t>(rows) * columns), rowStart_(rows) {
  for (size_t row = 0; row < rows; ++row) rowStart_[row] = row * columns;
}

void VideoMemory::Fill(int row, int column, int count, uint8_t character, uint8_t attribute) {
  if (row < 0 || row >= rows_) return;
  Span span = Clip(column, count, columns_);
  VideoCell* cells = Row(static_cast<uint16_t>(row)) + span.first;
  std::fill(cells, cells + span.length, VideoCell{character, attribute});
}

void VideoMemory::PutCells(int row, int column, std::span<const VideoCell> cells) {
  if (row < 0 || row >= rows_) return;
  Span span = Clip(column, static_cast<int>(cells.size()), columns_);
  if (span.length == 0) return;
  // Skips the source cells that fell left of column 0: column -2 with 5 cells copies cells[2..4]
  // to columns 0..2.
  std::copy_n(cells.begin() + (span.first - column), span.length,
              Row(static_cast<uint16_t>(row)) + span.first);
}

size_t VideoMemory::ReadCells(int row, int column, int count, VideoCell* out) const {
  if (row < 0 || row >= rows_) return 0;
  Span span = Clip(column, count, columns_);
  // Returns how many cells were copied, which may be fewer than count.
  std::copy_n(Row(static_cast<uint16_t>(row)) + span.first, span.length, out);
  return static_cast<size_t>(span.length);
}

void VideoMemory::ScrollUp(int top, int left, int bottom, int right, int lines, uint8_t attribute) {
  Span rows = Clip(top, bottom - top + 1, rows_);
  Span columns = Clip(left, right - left + 1, columns_);
  if (rows.length == 0 || columns.length == 0) return;
  int height = bottom - top + 1;
  // Zero, negative or too many lines blanks the whole clipped area, since every source row then
  // lies at or past its end.
  if (lines <= 0 || lines >= height) lines = rows.length;
  int last = rows.first + rows.length;
  // Only full-width scrolls that keep some rows take the rotation path.
  if (columns.length == columns_ && lines < rows.length) {
    // Whole rows: the rows scrolled out become the blank rows coming in.
    auto first = rowStart_.begin() + rows.first;
    // Scrolling rows 0 to 24 by 1 moves row 0's offset to row 24, whose cells are then blanked.
    std::rotate(first, first + lines, rowStart_.begin() + last);
    for (int row = last - lines; row < last; ++row) {
      VideoCell* cells = Row(static_cast<uint16_t>(row));
      std::fill(cells, cells + columns_, VideoCell{' ', attribute});
    }
    return;
  }
  // Rows come from `lines` below; a source row off the screen (the rectangle
  // reaches past the bottom) counts as blank.
  for (int row = rows.first; row < last; ++row) {
    VideoCell* target = Row(static_cast<uint16_t>(row)) + columns.first;
    int source = row + lines;
    if (source < last) {
      const VideoCell* from = Row(static_cast<uint16_t>(source)) + columns.first;
      std::memcpy(target, from, static_cast<size_t>(columns.length) * sizeof(VideoCell));
    } else {
      std::fill(target, target + columns.length, VideoCell{' ', attribute});
    }
  }
}

void VideoMemory::Clear() {
  // Every cell returns to VideoCell's default value and the cursor to the top left.
  std::fill(cells_.begin(), cells_.end(), VideoCell{});
  SetCursor(0, 0);
}

}  // namespace zav
