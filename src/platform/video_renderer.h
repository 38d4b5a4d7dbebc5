// Brings a real terminal up to date with the video cells.
//
// Principles of operation. The renderer keeps a copy of what it last sent
// (the cells the terminal shows, its colours and cursor). `Render` compares
// the cells with that copy row by row and appends, to one buffer that the
// caller writes in one go, only what differs: for each run of changed cells
// a cursor move, a colour change where the attribute changes, and the
// characters in UTF-8. Changed runs separated by a few unchanged cells are
// sent as one run (rewriting three cells is cheaper than a cursor move).
// Blank cells are written as cells, never as an erase, because terminals do
// not agree on the colour an erase leaves (tmux declares no
// background-colour erase). The cursor is hidden while cells change and put
// back where the video memory has it.
//
// A terminal smaller than the minimum screen (80x25) cannot show terminal
// mode's window and status line; it gets a short message instead of a broken
// screen, and a full repaint once it is large enough again.
//
// The terminal is expected to have automatic wrapping off (see
// screen_sequences.h), so writing the last column never scrolls it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/video_memory.h"

namespace zav {

class VideoRenderer {
 public:
  // What the terminal shows is unknown (just switched to, resized, written
  // to by someone else): the next `Render` clears it and sends every cell.
  void Invalidate() {
    valid_ = false;
    messageFor_ = {};
  }

  // Appends to `out` the bytes that bring a terminal of `size`, which shows
  // what the previous calls sent, up to date with `video`; appends nothing
  // when nothing changed. Cells beyond the terminal's size are not sent.
  void Render(const VideoMemory& video, ScreenSize size, std::string& out);

 private:
  void Repaint(const VideoMemory& video, std::string& out);
  void RenderRow(const VideoMemory& video, uint16_t row, uint16_t columns, std::string& out);
  void SendRun(const VideoCell* cells, uint16_t row, uint16_t first, uint16_t end, uint16_t columns,
               std::string& out);
  void MoveTo(int row, int column, std::string& out);
  void HideCursor(std::string& out);
  void PlaceCursor(const VideoMemory& video, ScreenSize size, std::string& out);
  void ShowTooSmall(ScreenSize size, std::string& out);

  bool valid_ = false;
  std::vector<VideoCell> shown_;  // what the terminal shows, Rows() x Columns() of the video
  uint16_t shownColumns_ = 0;
  int attribute_ = -1;  // colours in force on the terminal, -1 unknown
  int row_ = -1;        // the terminal's cursor, -1 unknown
  int column_ = -1;
  int cursorShown_ = -1;  // 1 shown, 0 hidden, -1 unknown
  uint32_t bellsSounded_ = 0;
  ScreenSize messageFor_{};  // the size the too-small message was drawn for
};

}  // namespace zav
