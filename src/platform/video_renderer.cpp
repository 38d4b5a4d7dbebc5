#include "platform/video_renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/video_encoding.h"

namespace zav {

namespace {

// Unchanged cells between two changed runs up to which the runs are sent as
// one: a cursor move costs about as many bytes as three cells.
constexpr uint16_t kJoinGap = 3;

constexpr char kHome[] = "\x1b[0m\x1b[H\x1b[2J";

bool SameCells(const VideoCell* a, const VideoCell* b, uint16_t count) {
  return std::memcmp(a, b, count * sizeof(VideoCell)) == 0;
}

}  // namespace

void VideoRenderer::Render(const VideoMemory& video, ScreenSize size, std::string& out) {
  if (size.rows < kMinimumScreen.rows || size.columns < kMinimumScreen.columns) {
    ShowTooSmall(size, out);
    return;
  }
  bool sameShape = shown_.size() == static_cast<size_t>(video.Rows()) * video.Columns() &&
                   shownColumns_ == video.Columns();
  if (!valid_ || !sameShape) Repaint(video, out);
  uint16_t rows = std::min(video.Rows(), size.rows);
  uint16_t columns = std::min(video.Columns(), size.columns);
  for (uint16_t row = 0; row < rows; ++row) RenderRow(video, row, columns, out);
  if (video.Bells() != bellsSounded_) {
    out += '\a';
    bellsSounded_ = video.Bells();
  }
  PlaceCursor(video, size, out);
}

void VideoRenderer::Repaint(const VideoMemory& video, std::string& out) {
  out += kHome;
  attribute_ = -1;
  row_ = 0;
  column_ = 0;
  cursorShown_ = -1;
  // Nothing counts as shown: the copy is made to differ from every cell.
  shownColumns_ = video.Columns();
  shown_.resize(static_cast<size_t>(video.Rows()) * video.Columns());
  for (uint16_t row = 0; row < video.Rows(); ++row) {
    const VideoCell* cells = video.Row(row);
    VideoCell* shown = &shown_[static_cast<size_t>(row) * shownColumns_];
    for (uint16_t column = 0; column < video.Columns(); ++column) {
      shown[column] = {static_cast<uint8_t>(cells[column].character ^ 0xFF),
                       cells[column].attribute};
    }
  }
  bellsSounded_ = video.Bells();  // bells rung while nothing was shown are not sounded
  messageFor_ = {};
  valid_ = true;
}

void VideoRenderer::RenderRow(const VideoMemory& video, uint16_t row, uint16_t columns,
                              std::string& out) {
  const VideoCell* cells = video.Row(row);
  VideoCell* shown = &shown_[static_cast<size_t>(row) * shownColumns_];
  if (SameCells(cells, shown, columns)) return;
  uint16_t column = 0;
  while (column < columns) {
    while (column < columns && cells[column] == shown[column]) ++column;
    if (column == columns) break;
    uint16_t first = column;
    uint16_t end = column;  // one past the last changed cell of the run
    while (column < columns && column - end <= kJoinGap) {
      if (cells[column] != shown[column]) end = column + 1;
      ++column;
    }
    SendRun(cells, row, first, end, columns, out);
    std::memcpy(shown + first, cells + first, (end - first) * sizeof(VideoCell));
    column = end;
  }
}

void VideoRenderer::SendRun(const VideoCell* cells, uint16_t row, uint16_t first, uint16_t end,
                            uint16_t columns, std::string& out) {
  HideCursor(out);
  MoveTo(row, first, out);
  for (uint16_t column = first; column < end; ++column) {
    const VideoCell& cell = cells[column];
    if (cell.attribute != attribute_) {
      out += AttributeToSgr(cell.attribute);
      attribute_ = cell.attribute;
    }
    out += Cp437ToUtf8(cell.character);
  }
  // With wrapping off a terminal leaves the cursor on the last column, but
  // terminals differ there: after the last column the position is unknown.
  column_ = end < columns ? end : -1;
}

void VideoRenderer::MoveTo(int row, int column, std::string& out) {
  if (row == row_ && column == column_) return;
  char move[24];
  int length = std::snprintf(move, sizeof move, "\x1b[%d;%dH", row + 1, column + 1);
  out.append(move, static_cast<size_t>(length));
  row_ = row;
  column_ = column;
}

void VideoRenderer::HideCursor(std::string& out) {
  if (cursorShown_ == 0) return;
  out += "\x1b[?25l";
  cursorShown_ = 0;
}

void VideoRenderer::PlaceCursor(const VideoMemory& video, ScreenSize size, std::string& out) {
  bool wanted =
      video.CursorShown() && video.CursorRow() < size.rows && video.CursorColumn() < size.columns;
  if (!wanted) {
    HideCursor(out);
    return;
  }
  MoveTo(video.CursorRow(), video.CursorColumn(), out);
  if (cursorShown_ != 1) out += "\x1b[?25h";
  cursorShown_ = 1;
}

void VideoRenderer::ShowTooSmall(ScreenSize size, std::string& out) {
  if (!valid_ && messageFor_ == size) return;
  // Short lines, since wrapping is off and the terminal may be narrow.
  char text[160];
  int length =
      std::snprintf(text, sizeof text,
                    "%sTerminal mode needs a terminal\r\nof at least %dx%d characters."
                    "\r\nThis one has %dx%d.",
                    kHome, kMinimumScreen.columns, kMinimumScreen.rows, size.columns, size.rows);
  out.append(text, static_cast<size_t>(std::min<int>(length, sizeof text - 1)));
  messageFor_ = size;
  valid_ = false;  // a full repaint once it is large enough
  cursorShown_ = -1;
}

}  // namespace zav
