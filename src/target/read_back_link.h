// Read-backs over a whole command (VERIFY, DUMP, DISPLAY, UNASM): each
// stretch of memory is asked for until it came whole, a few times at most,
// and the line is watched from one stretch to the next.
//
// Principles of operation. A request that timed out may have left the loader
// paused: one bit flipped turns XON (11h) into XOFF (13h), and the loader then
// waits for good. So a retry after a time-out first sends XON, which costs
// nothing on a healthy line, and lets whatever the resumed loader still sends
// run out before asking again. A request that brought nothing back at all
// got no answer; once several in a row got none the line is
// taken for dead and no more requests are made, so a dead line ends the
// command in bounded time instead of timing out on every record.
#pragma once

#include <cstdint>

#include "context/zav.h"
#include "target/memory_exchange.h"

namespace zav {

class ReadBackLink {
 public:
  // Requests for one stretch, the first included, unless the caller says.
  static constexpr int kAttempts = 5;
  // Requests in a row without an answer after which the line is dead: more
  // than one stretch's worth, so one bad stretch alone never ends the command.
  static constexpr int kDeadLineRequests = kAttempts + 1;

  explicit ReadBackLink(Zav& zav) : zav_(zav) {}

  // Asks up to `attempts` times for what `record` still lacks through `last`
  // (see ContinueReadBack). True when `record` holds every byte. Prints
  // nothing; makes no request once the line is dead.
  bool Fill(RecordBuffer& record, uint16_t last, int attempts = kAttempts);
  // After an answer that broke off: XON when it `timedOut`, then the rest of
  // what the loader sends is read and dropped up to its prompt, or until it
  // has been quiet for a few ticks.
  void Recover(bool timedOut);
  bool Dead() const { return requestsWithoutAnswer_ >= kDeadLineRequests; }
  // "   Prompt not seen.  Connection may have been lost." once the line is dead.
  static void ReportDead(Zav& zav);

 private:
  Zav& zav_;
  int requestsWithoutAnswer_ = 0;
};

}  // namespace zav
