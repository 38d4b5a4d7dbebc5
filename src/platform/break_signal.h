// Ctrl-break: SIGINT sets a flag and wakes the waiting thread.
//
// Principles of operation. The handler does the two things that are safe in
// a signal handler: it sets the one process-wide flag and writes one byte to
// the host's wake pipe, so a blocked poll returns. It also writes to a pipe of
// its own, which stays readable while the break is pending: a serial device
// blocked in a write (on any thread) polls it beside its descriptor, so it
// returns at once and leaves the break to the host's next poll point. Everything else happens at
// the host's poll points, which take the flag and throw `CtrlBreak`. The
// handler is installed with SA_RESTART: a read of a file or a serial device
// that SIGINT interrupts is resumed rather than failing with EINTR (which a
// command could mistake for the end of its file); poll is never resumed, so
// waits still notice the break at once.
#pragma once

#include <memory>

#include "platform/wake_pipe.h"

namespace zav {

class BreakSignal {
 public:
  // Installs the SIGINT handler; it writes to `wakeFd` (non-blocking).
  // One instance per process.
  explicit BreakSignal(int wakeFd);
  // Puts back the SIGINT disposition found at install.
  ~BreakSignal();
  BreakSignal(const BreakSignal&) = delete;
  BreakSignal& operator=(const BreakSignal&) = delete;

  // Whether SIGINT came since the last call; clears the flag.
  bool Take();

  // For waits outside the host: poll this descriptor for POLLIN; when it is
  // readable call `PendingAfterWake`, which says whether a break is pending
  // (without taking it) and else consumes the stale wake-up.
  int PendingFd() const { return pending_.ReadFd(); }
  bool PendingAfterWake();

 private:
  struct Previous;
  std::unique_ptr<Previous> previous_;
  WakePipe pending_;
};

}  // namespace zav
