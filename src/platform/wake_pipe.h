// A self-pipe that wakes a thread blocked in poll.
//
// Principles of operation. A blocked `poll` watches the read end. `Signal`
// writes one byte to the write end, from any thread, so the poll returns. A
// flag keeps at most one byte in flight: a reader thread that signals for each
// received byte costs one write per wake-up, not one per byte. `Drain` empties
// the pipe and then clears the flag, in that order, so a signal that comes in
// between is never lost: it either finds the flag still set (and the waiter,
// which is returning anyway, looks at the state after `Drain`) or writes a new
// byte that the next poll sees.
//
// Both ends are non-blocking and close-on-exec: a signal handler may write to
// the write end too (a full pipe already means "wake up").
#pragma once

#include <atomic>

namespace zav {

class WakePipe {
 public:
  // Throws std::system_error when the process has no file descriptors left.
  WakePipe();
  ~WakePipe();
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;

  // The end to poll for POLLIN.
  int ReadFd() const { return readFd_; }
  // The end a signal handler may write one byte to.
  int WriteFd() const { return writeFd_; }
  // Thread-safe and non-blocking: makes the current or next poll on ReadFd return.
  void Signal();
  // Empties the pipe after a poll said it was readable.
  void Drain();

 private:
  int readFd_ = -1;
  int writeFd_ = -1;
  std::atomic<bool> pending_{false};
};

}  // namespace zav
