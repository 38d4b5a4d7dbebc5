/*
 * Binds the screen layer to the host's video cells and checks whether terminal mode can have a
 * screen. InitVideo records the video memory, its size and its cursor once, guarded by the
 * detected flag.
 */
#include <cstdio>

#include "screen/text_window.h"

namespace zav {

void InitVideo(Zav& zav) {
  ScreenState& screen = zav.screen;
  if (screen.detected) return;
  screen.detected = 1;
  screen.video = &zav.host.Video();
  screen.rows = screen.video->Rows();
  screen.columns = screen.video->Columns();
  screen.cursorRow = static_cast<uint16_t>(screen.video->CursorRow());
  screen.cursorColumn = static_cast<uint16_t>(screen.video->CursorColumn());
}

std::string TerminalModeScreenProblem(Zav& zav) {
  ScreenSize size = zav.host.TerminalSize();
  // A size of all zeros means the host has no terminal.
  if (size == ScreenSize{}) return "   Terminal Emulation needs a terminal.";
  // Both dimensions must reach the minimum; the message gives columns before rows.
  if (size.rows >= kMinimumScreen.rows && size.columns >= kMinimumScreen.columns) return "";
  char text[128];
  std::snprintf(text, sizeof text,
                "   Terminal Emulation needs a terminal of at least %ux%u characters; "
                "this one has %ux%u.",
                kMinimumScreen.columns, kMinimumScreen.rows, size.columns, size.rows);
  return text;
}

void PutScreenCells(Zav& zav, int16_t row, int16_t column, std::span<const VideoCell> cells) {
  // Calling InitVideo first lets the status line be drawn before any window is opened.
  InitVideo(zav);
  zav.screen.video->PutCells(row, column, cells);
}

}  // namespace zav
