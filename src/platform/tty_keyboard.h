// Keys from a terminal, as the PC's keyboard buffer held them.
//
// Principles of operation. `Pump` takes whatever bytes the terminal has ready
// (never blocking), runs them through the `KeyDecoder` and queues the decoded
// keys. The queue is the keyboard buffer: `Available`, `Peek` and `Take` look
// at it and take from it, one PC code at a time (an extended key is two codes,
// 0 and then its scan code). A held ESC becomes the Escape key when no further
// byte came within `kEscapePauseMicros`; the waiter wakes at `FlushDeadline`
// for that.
//
// Keys typed ahead of a line read belong to that line: `TakeUnread` hands
// back, as the terminal sent them, the keys nobody has started to take.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/key_decoder.h"

namespace zav {

inline constexpr uint64_t kEscapePauseMicros = 50000;

class TtyKeyboard {
 public:
  explicit TtyKeyboard(int fd) : fd_(fd) {}

  // Reads the bytes the terminal has ready, without blocking, and decodes
  // them; flushes a held ESC whose pause is over at `nowMicros`. At the
  // terminal's end (hang-up, read error) `Ended` becomes true.
  void Pump(uint64_t nowMicros);
  // Decodes bytes already read (for `Pump`, and for tests).
  void Accept(const char* bytes, size_t count, uint64_t nowMicros);
  // Flushes a held ESC when its pause is over at `nowMicros`.
  void FlushIfDue(uint64_t nowMicros);

  bool Available() const { return !keys_.empty(); }
  // The next code, or -1 when none waits.
  int Peek() const;
  // Takes the next code; only when `Available`.
  uint8_t Take();
  // When a held ESC is due to be flushed (monotonic micros), or UINT64_MAX.
  uint64_t FlushDeadline() const;
  bool Ended() const { return ended_; }
  // Removes and returns the keys not yet begun, and held bytes, as sent.
  std::string TakeUnread();

 private:
  int fd_;
  KeyDecoder decoder_;
  std::deque<DecodedKey> keys_;
  uint8_t takenOfFront_ = 0;  // codes of keys_.front() already taken
  uint64_t lastByteMicros_ = 0;
  bool ended_ = false;
};

}  // namespace zav
