// Read-backs over a whole command (VERIFY, DUMP, DISPLAY, UNASM): each
// stretch of memory is asked for until it came whole, and the line is
// watched from one stretch to the next.
//
// Principles of operation. On a noisy line a long answer line comes back
// whole less often than a short one (one character in a hundred damaged
// spoils about half of the 32-byte record lines, a third of the 8-byte
// ones). So the first request asks for all that is missing, and each request
// that brought nothing new asks for half as much as the one before, down to
// 8 bytes (and one that did, for twice as much, up to 32 again); a stretch is given up after so
// many requests in a row that brought nothing, not after a fixed number of requests in all, so a
// slow but steady read-back always finishes.
//
// An answer that broke off leaves the loader in an unknown state: still
// sending, paused by a damaged byte (XON, 11h, turned into XOFF, 13h), or
// waiting for the CR of a damaged request. Before asking again it is brought
// back to its prompt with XON and ctrl-C (see InterruptAnswer), which costs a
// few character times instead of a time-out.
//
// A request counts as answered only when the answer held something only a
// live loader sends (see ReadBackOutcome): a line at the wrong speed brings
// bytes, but never a record whose checksum holds. Once several requests in a
// row went unanswered the line is taken for dead and no more requests are
// made, so a dead line ends the command in bounded time.
#pragma once

#include <cstdint>

#include "context/zav.h"
#include "target/memory_exchange.h"

namespace zav {

class ReadBackLink {
 public:
  // Requests in a row that brought nothing new, after which a stretch is
  // given up. Noise comes in bursts, and a long read-back makes thousands of
  // requests: with 8-byte requests that each come back whole two times in
  // three on a line that damages one character in a hundred, this many all
  // fail about once in a hundred billion stretches, and a hopeless stretch
  // still costs only this many answers.
  static constexpr int kFruitlessRequests = 24;
  // Requests in a row without an answer after which the line is dead.
  static constexpr int kDeadLineRequests = 6;

  explicit ReadBackLink(Zav& zav) : zav_(zav) {}

  // Asks for what `record` still lacks through `last` (see ContinueReadBack)
  // until it holds every byte (true), `fruitlessRequests` requests in a row
  // brought nothing new, or the line is dead. Prints nothing; makes no
  // request once the line is dead.
  bool Fill(RecordBuffer& record, uint16_t last, int fruitlessRequests = kFruitlessRequests);
  // After an answer that broke off: brings the loader back to its prompt
  // (see InterruptAnswer), XON first when `timedOut`.
  void Recover(bool timedOut);
  bool Dead() const { return requestsWithoutAnswer_ >= kDeadLineRequests; }
  // "   Prompt not seen.  Connection may have been lost." once the line is dead.
  static void ReportDead(Zav& zav);

 private:
  Zav& zav_;
  int requestsWithoutAnswer_ = 0;
};

}  // namespace zav
