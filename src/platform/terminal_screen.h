// The screen of video cells on the user's terminal (the real host's side of
// `Host::Video`).
//
// Principles of operation. The cells (`VideoMemory`) are made at their first
// use, as large as the terminal is then and never smaller than 80x25, and keep
// that size for the run. While they are shown the terminal is on its
// alternate screen (screen_sequences.h) and a `VideoRenderer` sends it what
// changed: `Render` at once, or `RenderIfDue` at most every few milliseconds
// (a flood calls it after each round of received bytes, so the screen moves
// while the program never waits). Before every wait the host calls
// `RenderBeforeWait`: the screen is brought up to date unless it was written
// less than those few milliseconds ago, in which case the wait is cut short
// to that moment instead. So a flood that the program outruns (it waits
// between every few kilobytes) still sends one update per interval, not one
// per wait, and the screen is never more than an interval behind. Each
// render is one write. The terminal's size is read at every render; a change
// repaints everything.
//
// `TerminalModes` is told while the cells are shown, so every way out,
// fatal signals included, gives the user the normal screen back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/terminal_modes.h"
#include "platform/video_memory.h"
#include "platform/video_renderer.h"

namespace zav {

// How often a flood brings the terminal up to date.
inline constexpr uint64_t kRenderIntervalMicros = 5000;

class TerminalScreen {
 public:
  // Draws on `outputFd`. `modes` belongs to the terminal the keys come from;
  // the cells are shown only when that and `outputFd` are both terminals.
  TerminalScreen(int outputFd, TerminalModes& modes);
  // Leaves the cells' screen when it is shown.
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // The terminal's size now; {0, 0} when keys or output are not a terminal.
  ScreenSize TerminalSize() const;
  VideoMemory& Cells();
  // Switches to the cells' screen and draws them all (true), or gives the
  // terminal back to line output (false). Nothing happens without a terminal.
  void Show(bool shown);
  bool Shown() const { return shown_; }
  // While shown: sends what changed since the last render (nothing when
  // nothing did).
  void Render();
  // As `Render`, when the last render that sent anything is
  // `kRenderIntervalMicros` old.
  void RenderIfDue();
  // Before a wait, at `nowMicros` (monotonic): renders when due and returns
  // kNoEvent; otherwise returns the moment the wait must end so that the
  // screen is rendered then.
  uint64_t RenderBeforeWait(uint64_t nowMicros);
  // Something else wrote on the terminal: the next render repaints it all.
  void Invalidate() { renderer_.Invalidate(); }
  // Around a child program: the terminal gets plain colours, the cursor and
  // wrapping at the cells' cursor, staying on the alternate screen; `Resume`
  // takes it back and repaints.
  void Suspend();
  void Resume();

 private:
  void Write(std::string_view bytes);

  int outputFd_;
  TerminalModes& modes_;
  std::unique_ptr<VideoMemory> cells_;
  VideoRenderer renderer_;
  std::string out_;  // the bytes of one render, kept to reuse its capacity
  ScreenSize renderedSize_{};
  uint64_t lastRenderMicros_ = 0;  // of the last render that sent anything
  bool shown_ = false;
  bool suspended_ = false;
};

}  // namespace zav
