// A resized terminal: SIGWINCH sets a flag and wakes the waiting thread.
//
// Principles of operation. The handler sets the one process-wide flag and
// writes one byte to the host's wake pipe, so a blocked poll returns and the
// host repaints the cells it shows at its next wait. Nothing else happens in
// the handler. A terminal that shrank below the screen and grew back has lost
// what it showed in the rows and columns it did not have meanwhile, even
// when it is the same size as before, so every resize asks for a full
// repaint. Installed with SA_RESTART, so no read of a file or device fails
// for it.
#pragma once

#include <memory>

namespace zav {

class ResizeSignal {
 public:
  // Installs the SIGWINCH handler; it writes to `wakeFd` (non-blocking).
  // One instance per process.
  explicit ResizeSignal(int wakeFd);
  // Puts back the SIGWINCH disposition found at install.
  ~ResizeSignal();
  ResizeSignal(const ResizeSignal&) = delete;
  ResizeSignal& operator=(const ResizeSignal&) = delete;

  // Whether the terminal was resized since the last call; clears the flag.
  bool Take();

 private:
  struct Previous;
  std::unique_ptr<Previous> previous_;
};

}  // namespace zav
