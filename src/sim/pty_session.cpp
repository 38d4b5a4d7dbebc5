#include "sim/pty_session.h"

#include <algorithm>

#include "platform/local_clock.h"

namespace zav {

uint16_t DivisorForBaud(uint32_t baud) {
  if (baud == 0) return 12;
  uint32_t divisor = (115200 + baud / 2) / baud;
  return static_cast<uint16_t>(std::clamp<uint32_t>(divisor, 1, 65535));
}

namespace {

// How far ahead of the line the terminal program's bytes are taken from the
// pty: 50 ms of characters, at least 16. The rest stays in the pty, as it
// would stay in the sending machine's buffer in front of a UART, so that a
// program that flushes its output (after a ctrl-C) takes back what has not
// crossed the line, and a program that sends much is held up by the pty.
uint64_t LookaheadMicros(const SimLine& line) {
  constexpr uint64_t kLookaheadMicros = 50000;
  constexpr uint64_t kLookaheadCharacters = 16;
  return std::max(kLookaheadMicros, kLookaheadCharacters * line.CharacterNanos() / 1000);
}

bool LineWantsInput(const SimLine& line, uint64_t now) {
  return line.SendDoneMicros() <= now + LookaheadMicros(line);
}

// Reads what the terminal program wrote while the line wants more; false on
// a pty failure. After a wait that left the input in the pty, what is there
// has waited since the line wanted it: it follows on the line without a gap,
// however late this loop came round.
bool TakeInput(PtyServer& pty, SimLine& line, uint64_t now, bool heldBack, std::string& error) {
  const uint64_t since = heldBack ? std::min(now, line.SendDoneMicros()) : now;
  uint8_t buffer[16];
  while (LineWantsInput(line, now)) {
    long count = pty.ReadAvailable(buffer, sizeof buffer, error);
    if (count < 0) return false;
    if (count == 0) return true;
    line.Write(buffer, static_cast<size_t>(count), since);
  }
  return true;
}

}  // namespace

bool ServeSimOnPty(PtyServer& pty, SimLine& line, SimStateKeeper* keeper,
                   const std::function<void(const std::string&)>& warn, std::string& error) {
  bool failed = false;
  SimLine::Receiver toTerminal = [&](uint8_t byte) {
    int written = pty.TryWriteByte(byte, error);
    failed = failed || written < 0;
    return written == 1;
  };
  bool heldBack = false;  // the last wait left the input in the pty
  while (!pty.StopRequested()) {
    uint64_t now = MonotonicMicros();
    line.SetDivisor(DivisorForBaud(pty.BaudRate()));
    if (!TakeInput(pty, line, now, heldBack, error)) return false;
    line.ResumeDelivery();
    line.RunUntil(now, toTerminal);
    if (failed) return false;
    std::string saveError;
    if (keeper != nullptr && !keeper->SaveIfChanged(line.Part(), saveError)) warn(saveError);
    now = MonotonicMicros();
    heldBack = !LineWantsInput(line, now);
    uint64_t wake = line.NextEventMicros(true);
    if (heldBack) wake = std::min(wake, line.SendDoneMicros() - LookaheadMicros(line));
    pty.Wait(wake, line.Holding(), !heldBack);
  }
  return true;
}

}  // namespace zav
