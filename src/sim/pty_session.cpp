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

// Reads everything the terminal program wrote; false on a pty failure.
bool TakeInput(PtyServer& pty, SimLine& line, uint64_t now, std::string& error) {
  uint8_t buffer[512];
  for (;;) {
    long count = pty.ReadAvailable(buffer, sizeof buffer, error);
    if (count < 0) return false;
    if (count == 0) return true;
    line.Write(buffer, static_cast<size_t>(count), now);
  }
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
  while (!pty.StopRequested()) {
    uint64_t now = MonotonicMicros();
    line.SetDivisor(DivisorForBaud(pty.BaudRate()));
    if (!TakeInput(pty, line, now, error)) return false;
    line.ResumeDelivery();
    line.RunUntil(now, toTerminal);
    if (failed) return false;
    std::string saveError;
    if (keeper != nullptr && !keeper->SaveIfChanged(line.Part(), saveError)) warn(saveError);
    pty.Wait(line.NextEventMicros(true), line.Holding());
  }
  return true;
}

}  // namespace zav
