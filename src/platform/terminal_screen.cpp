/*
 * Shows a grid of cells on the terminal's alternate screen and keeps the screen in step with the
 * grid, telling TerminalModes so that every way out leaves that screen. Show switches it on and
 * off. Render, RenderIfDue and RenderBeforeWait draw the changes, the last two only once per
 * interval. Suspend and Resume hand the terminal to a child program and take it back with a full
 * repaint. Drawing happens only while shown and not suspended, and the grid exists from the first
 * Cells call or from Show.
 */
#include "platform/terminal_screen.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/host.h"
#include "platform/local_clock.h"
#include "platform/screen_sequences.h"
#include "platform/write_all.h"

namespace zav {

TerminalScreen::TerminalScreen(int outputFd, TerminalModes& modes)
    : outputFd_(outputFd), modes_(modes) {}

TerminalScreen::~TerminalScreen() {
  Show(false);
}

ScreenSize TerminalScreen::TerminalSize() const {
  struct winsize size {};
  // Both sizes are zero when either side is no terminal; Show treats that size as nowhere to draw.
  if (!modes_.IsTerminal() || ::isatty(outputFd_) != 1) return {};
  if (::ioctl(outputFd_, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_row, size.ws_col};
}

VideoMemory& TerminalScreen::Cells() {
  if (!cells_) {
    ScreenSize size = TerminalSize();
    // The grid is sized once, at first use, and never below kMinimumScreen in either direction,
    // whatever the terminal reports.
    cells_ = std::make_unique<VideoMemory>(std::max(size.rows, kMinimumScreen.rows),
                                           std::max(size.columns, kMinimumScreen.columns));
  }
  return *cells_;
}

void TerminalScreen::Show(bool shown) {
  if (shown == shown_) return;
  if (shown) {
    if (TerminalSize() == ScreenSize{}) return;
    Cells();
    // Told first, so a signal from here on leaves the screen again.
    modes_.SetCellScreen(outputFd_);
    Write(kEnterCellScreen);
    shown_ = true;
    suspended_ = false;
    renderer_.Invalidate();
    Render();
  } else {
    Write(kLeaveCellScreen);
    modes_.SetCellScreen(-1);
    shown_ = false;
  }
}

void TerminalScreen::Render() {
  if (!shown_ || suspended_) return;
  // After a stop and continue, or a size change, the terminal no longer holds what was drawn, so
  // the renderer is told to send everything again.
  if (modes_.TakeRepaintRequest()) renderer_.Invalidate();
  ScreenSize size = TerminalSize();
  if (size != renderedSize_) {
    renderer_.Invalidate();
    renderedSize_ = size;
  }
  out_.clear();
  renderer_.Render(*cells_, size, out_);
  if (out_.empty()) return;
  Write(out_);
  lastRenderMicros_ = MonotonicMicros();
}

void TerminalScreen::RenderIfDue() {
  if (!shown_ || suspended_) return;
  if (MonotonicMicros() - lastRenderMicros_ >= kRenderIntervalMicros) Render();
}

// Returns the moment the next render falls due, so the host can wake then; kNoEvent when it
// rendered now or nothing is shown.
uint64_t TerminalScreen::RenderBeforeWait(uint64_t nowMicros) {
  if (!shown_ || suspended_) return kNoEvent;
  if (nowMicros - lastRenderMicros_ < kRenderIntervalMicros) {
    return lastRenderMicros_ + kRenderIntervalMicros;
  }
  Render();
  return kNoEvent;
}

void TerminalScreen::Suspend() {
  if (!shown_ || suspended_) return;
  Render();
  std::string sane = kSaneLineOutput;
  if (cells_->CursorShown()) {
    char move[24];
    // The cursor goes where the grid has it, in the terminal's 1-based rows and columns: row 0,
    // column 4 becomes ESC[1;5H.
    std::snprintf(move, sizeof move, "\x1b[%d;%dH", cells_->CursorRow() + 1,
                  cells_->CursorColumn() + 1);
    sane += move;
  }
  Write(sane);
  suspended_ = true;
}

void TerminalScreen::Resume() {
  if (!shown_ || !suspended_) return;
  suspended_ = false;
  // The child may have left the alternate screen or changed any setting.
  Write(kEnterCellScreen);
  renderer_.Invalidate();
  Render();
}

void TerminalScreen::Write(std::string_view bytes) {
  // A terminal that went away has no one to report to; the program notices
  // its end at the next key read.
  WriteAll(outputFd_, bytes.data(), bytes.size());
}

}  // namespace zav
