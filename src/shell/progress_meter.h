// A progress line on standard error for transfers that take a while: bytes
// done of the total, the rate and the time left, e.g.
//   "   Loading: 12288 of 32768 bytes, 1180 bytes/s, 0:18 left"
//
// Principles of operation. The line is shown only while standard error is a
// terminal (the host says) and terminal mode is off, so a pipe, a file or the
// terminal window never sees it and standard output is the same either way.
// It first shows after half a second, so short transfers stay quiet, and is
// redrawn at most four times a second, in place ("\r" and erase to the end of
// the line). Text that standard output left on the row stays: the line is
// drawn after it (PROGRAM's "Loading..."), cut to fit the terminal's width,
// and left out where too little room is left. Console output erases it first (ConsoleWrite calls
// EraseProgress), so text never lands in the middle of it; the next update
// draws it again. It is erased when the meter ends.
#pragma once

#include <cstdint>
#include <string>

#include "context/zav.h"

namespace zav {

class ProgressMeter {
 public:
  // `what` names the transfer ("Loading"); `total` bytes are expected.
  ProgressMeter(Zav& zav, const char* what, uint32_t total);
  ~ProgressMeter();
  ProgressMeter(const ProgressMeter&) = delete;
  ProgressMeter& operator=(const ProgressMeter&) = delete;

  // `bytes` more are done.
  void Advance(uint32_t bytes);

 private:
  void Draw(uint64_t now);

  Zav& zav_;
  std::string what_;
  uint32_t total_;
  uint32_t done_ = 0;
  bool enabled_;
  uint64_t startMicros_;
  uint64_t drawnMicros_ = 0;
};

// Takes a shown progress line off standard error.
void EraseProgress(Zav& zav);

}  // namespace zav
