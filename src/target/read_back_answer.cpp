#include "target/read_back_answer.h"

#include <algorithm>
#include <cstdint>

#include "context/control_codes.h"
#include "serial/serial_driver.h"
#include "serial/timer_keys.h"

namespace zav {

namespace {

constexpr char kPrompt = '>';
// Room for 198 characters, the LF and the NUL.
constexpr uint16_t kLineTextLimit = 200 - 2;
constexpr uint64_t kBitsPerCharacter = 11;
constexpr uint64_t kBaseBaud = 115200;
constexpr uint64_t kQuietCharacters = 16;
constexpr uint64_t kLeastQuietMicros = 20000;
// A loader sends a line without a pause: one left unfinished this many quiet
// gaps is paused, or waits for the rest of a request whose CR was damaged.
constexpr uint64_t kStalledLineGaps = 2;
// What the loader may still send after a ctrl-C before its prompt: an
// interrupted record line and the prompt, with room to spare.
constexpr uint32_t kMostAfterInterrupt = 600;

}  // namespace

uint64_t QuietGapMicros(const Zav& zav) {
  const uint64_t divisor = std::max<uint16_t>(zav.port.wireDivisor.load(), 1);
  const uint64_t characterMicros = kBitsPerCharacter * 1000000 * divisor / kBaseBaud;
  return std::max(kQuietCharacters * characterMicros, kLeastQuietMicros);
}

ReadBackAnswer::ReadBackAnswer(Zav& zav, uint16_t timeoutTicks, bool nudge)
    : zav_(zav),
      timeoutTicks_(timeoutTicks != 0 ? timeoutTicks : ResponseTimeoutTicks(zav)),
      nudged_(!nudge) {}

void ReadBackAnswer::Ending() {
  if (!ending_) lastByteMicros_ = zav_.host.NowMicros();
  ending_ = true;
}

uint64_t ReadBackAnswer::EarlyEndMicros(bool lineOpen) const {
  if (ending_) return lastByteMicros_ + QuietGapMicros(zav_);
  if (lineOpen) return lastByteMicros_ + kStalledLineGaps * QuietGapMicros(zav_);
  return UINT64_MAX;
}

bool ReadBackAnswer::Over(TickDeadline deadline, bool lineOpen) {
  return DeadlinePassed(zav_, deadline) || zav_.host.NowMicros() >= EarlyEndMicros(lineOpen);
}

void ReadBackAnswer::Idle(TickDeadline deadline, bool lineOpen) {
  uint64_t wake = EarlyEndMicros(lineOpen);
  if (!nudged_ && bytesSeen_ == 0) wake = std::min(wake, sentMicros_ + QuietGapMicros(zav_));
  if (wake == UINT64_MAX) {
    IdleUntil(zav_, deadline);
  } else {
    zav_.host.IdleUntilMicros(wake);
  }
}

void ReadBackAnswer::NudgeWhenSilent() {
  if (nudged_ || bytesSeen_ != 0 || zav_.host.NowMicros() < sentMicros_ + QuietGapMicros(zav_))
    return;
  nudged_ = true;
  PortWriteByte(zav_, XON);
}

AnswerPiece ReadBackAnswer::Next(TargetLine& line) {
  uint16_t index = 0;
  bool afterCr = false;
  const TickDeadline deadline = DeadlineAfter(zav_, timeoutTicks_);
  if (sentMicros_ == 0) sentMicros_ = zav_.host.NowMicros();
  for (;;) {
    const uint8_t byte = RingRead(zav_);
    if (byte != 0) {
      ++bytesSeen_;
      lastByteMicros_ = zav_.host.NowMicros();
      if (afterCr && byte == LF) {
        line[index++] = static_cast<char>(LF);
        line[index] = '\0';
        return AnswerPiece::kLine;
      }
      if (byte == kPrompt) {
        promptAtLineStart_ = index == 0 && !afterCr;
        line[index] = '\0';
        return AnswerPiece::kPrompt;
      }
      // A CR is held back: the next byte either completes the line or takes its place.
      afterCr = (byte == CR);
      if (!afterCr && index < kLineTextLimit) line[index++] = static_cast<char>(byte);
    }
    // Checked after every byte too, so a loader that keeps talking still ends the wait.
    const bool lineOpen = index > 0 || afterCr;
    if (Over(deadline, lineOpen)) {
      line[index] = '\0';
      return AnswerPiece::kOver;
    }
    NudgeWhenSilent();
    if (byte == 0 && zav_.ring.waiting.load() == 0) Idle(deadline, lineOpen);
  }
}

bool InterruptAnswer(Zav& zav, bool resume) {
  if (resume) PortWriteByte(zav, XON);
  // The ring is emptied before the ctrl-C, not after it: the loader's prompt
  // may come back before the ctrl-C is known to have left.
  RingReset(zav);
  PortWriteByte(zav, CTRL_C);
  ReadBackAnswer answer(zav, kShortTimeoutTicks, false);
  TargetLine line{};
  for (;;) {
    const AnswerPiece piece = answer.Next(line);
    if (piece == AnswerPiece::kPrompt) return true;
    if (piece == AnswerPiece::kOver || answer.BytesSeen() > kMostAfterInterrupt) return false;
    answer.Ending();
  }
}

}  // namespace zav
