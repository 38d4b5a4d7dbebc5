/*
 * Keeps asking ContinueReadBack for a stretch until it is whole, halving or doubling the request
 * size according to whether each answer gained bytes. Unanswered requests are counted across Fill
 * calls, so once Dead holds no further requests are made.
 */
#include "target/read_back_link.h"

#include <algorithm>

#include "shell/console.h"
#include "target/read_back_answer.h"

namespace zav {

namespace {

// The most one record line of the loader holds, and the least worth a request.
constexpr uint16_t kFirstRequestBytes = 32;
constexpr uint16_t kSmallestRequestBytes = 8;

}  // namespace

void ReadBackLink::Recover(bool timedOut) {
  InterruptAnswer(zav_, timedOut);
}

bool ReadBackLink::Fill(RecordBuffer& record, uint16_t last, int fruitlessRequests) {
  uint16_t requestBytes = kFirstRequestBytes;
  for (int fruitless = 0; fruitless < fruitlessRequests && !Dead();) {
    const ReadBackOutcome outcome = ContinueReadBack(zav_, record, last, requestBytes);
    requestsWithoutAnswer_ = outcome.answered ? 0 : requestsWithoutAnswer_ + 1;
    if (outcome.complete) return true;
    // An answer that neither completed nor ended leaves the loader mid-answer or paused, so it is
    // brought back to its prompt before the next request.
    if (!outcome.ended && !Dead()) Recover(true);
    if (outcome.gained > 0) {
      fruitless = 0;
      // Request sizes run 32, 16, 8 on fruitless requests and 8, 16, 32 on gains.
      requestBytes = std::min<uint16_t>(requestBytes * 2, kFirstRequestBytes);
    } else {
      ++fruitless;
      requestBytes = std::max<uint16_t>(requestBytes / 2, kSmallestRequestBytes);
    }
  }
  return false;
}

void ReadBackLink::ReportDead(Zav& zav) {
  ConsoleWrite(zav, "   Prompt not seen.  Connection may have been lost.");
}

}  // namespace zav
