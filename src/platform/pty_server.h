// A pseudo-terminal served by this program, for zav-sim.
//
// Principles of operation. `Open` creates a pty pair. The master side is ours:
// bytes a terminal program writes to the slave are read from it, bytes written
// to it appear at the slave. We keep the slave open ourselves (in raw mode: no
// echo, no CR/LF translation, no XON/XOFF handling by the tty), so the master
// never reports a hang-up while no terminal program has it open, and so the
// settings persist between programs. `Wait` blocks in poll until the master
// has input (or room, when asked), a stop is requested, or a deadline passes;
// nothing spins. The master is non-blocking.
//
// Stopping. `StopOnSignals` makes SIGINT and SIGTERM request a stop: the
// handler sets a flag and writes to the server's wake pipe, nothing more.
// `RequestStop` does the same from another thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/wake_pipe.h"

namespace zav {

class PtyServer {
 public:
  PtyServer();
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  // Creates the pair and puts the slave into raw mode at 9600 baud. False with
  // `error` set when the system refuses.
  bool Open(std::string& error);
  // The slave's device path, e.g. /dev/pts/5 (empty before Open).
  const std::string& SlavePath() const { return slavePath_; }

  // The speed the slave's user set (raw bits per second), or 0 when it cannot
  // be read.
  uint32_t BaudRate() const;

  // Reads what waits at the master, without blocking: the count read, 0 when
  // nothing waits, -1 on failure (`error` set).
  long ReadAvailable(uint8_t* buffer, size_t capacity, std::string& error);
  // Writes one byte without blocking: 1 when written, 0 when the slave's
  // buffer is full, -1 on failure (`error` set).
  int TryWriteByte(uint8_t byte, std::string& error);

  // Blocks until the master has input (unless `wantInput` is false), room
  // (with `wantRoom`), a stop is requested, or monotonic time
  // `deadlineMicros` (UINT64_MAX: none) passes.
  void Wait(uint64_t deadlineMicros, bool wantRoom, bool wantInput = true);

  // SIGINT and SIGTERM request a stop of this server (one per process).
  void StopOnSignals();
  // Thread-safe.
  void RequestStop();
  bool StopRequested() const;

 private:
  int masterFd_ = -1;
  int slaveFd_ = -1;
  std::string slavePath_;
  WakePipe wake_;
  std::atomic<bool> stopRequested_{false};
  struct Signals;
  std::unique_ptr<Signals> signals_;
};

}  // namespace zav
