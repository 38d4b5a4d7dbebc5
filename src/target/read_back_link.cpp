#include "target/read_back_link.h"

#include "context/control_codes.h"
#include "serial/receive_wait.h"
#include "serial/serial_driver.h"
#include "shell/console.h"
#include "target/loader_exchange.h"

namespace zav {

namespace {

// An answer still coming shows within this; a loader quiet this long is done.
constexpr uint16_t kQuietTicks = kShortTimeoutTicks;
// A damaged request can ask for far more than was meant (up to all 64 KiB):
// an answer still running after this many quiet-waits is cut short with
// ctrl-C, which ends what the loader was sending.
constexpr int kRunawayWaits = 4;
// Bounds the drain of a part that keeps talking without a prompt.
constexpr int kMaxQuietWaits = 200;

// Reads and drops bytes until the prompt, or until none came for kQuietTicks.
void DrainAnswer(Zav& zav) {
  for (int wait = 0; wait < kMaxQuietWaits; ++wait) {
    if (wait == kRunawayWaits) SendInterrupt(zav);
    bool anyByte = false;
    const bool prompt = ReceiveUntil(zav, DeadlineAfter(zav, kQuietTicks), [&](uint8_t byte) {
      anyByte = true;
      return byte == '>';
    });
    if (prompt || !anyByte) return;
  }
}

}  // namespace

void ReadBackLink::Recover(bool timedOut) {
  if (timedOut) PortWriteByte(zav_, XON);
  DrainAnswer(zav_);
}

bool ReadBackLink::Fill(RecordBuffer& record, uint16_t last, int attempts) {
  for (int attempt = 0; attempt < attempts && !Dead(); ++attempt) {
    const ReadBackOutcome outcome = ContinueReadBack(zav_, record, last);
    requestsWithoutAnswer_ = outcome.answered ? 0 : requestsWithoutAnswer_ + 1;
    if (outcome.complete) return true;
    // An answer that ended in its prompt left nothing behind.
    if (outcome.timedOut && !Dead()) Recover(true);
  }
  return false;
}

void ReadBackLink::ReportDead(Zav& zav) {
  ConsoleWrite(zav, "   Prompt not seen.  Connection may have been lost.");
}

}  // namespace zav
