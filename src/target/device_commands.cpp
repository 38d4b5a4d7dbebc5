#include "target/device_commands.h"

#include <cstdio>

#include "serial/serial_driver.h"
#include "shell/arguments.h"
#include "shell/console.h"
#include "target/loader_exchange.h"

namespace zav {

namespace {

constexpr uint16_t CRC_MODEM_BIT = 0x02;
// The only loader version whose parts have a modem bit: 0.1 (not 1.0, which is 10).
constexpr int16_t kModemLoaderVersion = 1;

// Sends `line` and waits for the prompt; the wait reports a missing prompt.
void SendAndWait(Zav& zav, const char* line, uint16_t timeoutTicks) {
  SendLine(zav, line);
  ReplyBuffer reply;
  WaitForPrompt(zav, reply, timeoutTicks);
}

// Argument `i` converted when it was given, else `fallback`. False (after the
// parser's message) when it does not convert.
bool OptionalNumber(Zav& zav, int i, uint16_t fallback, uint16_t& value) {
  if (zav.args.count < i) {
    value = fallback;
    return true;
  }
  const ParsedNumber number = ParseNumber(zav, zav.args.Arg(i));
  value = number.value;
  return number.ok;
}

}  // namespace

int16_t FillCommand(Zav& zav) {
  if (zav.args.count < 1) {
    ConsoleWrite(zav, "   The fill value must be entered");
    return 0;
  }
  // Every given number is converted, so each bad one gets its message.
  uint16_t value = 0, from = 0, to = 0;
  const bool valueOk = OptionalNumber(zav, 1, 0, value);
  const bool fromOk = OptionalNumber(zav, 2, 0, from);
  const bool toOk = OptionalNumber(zav, 3, zav.target.rangeEnd, to);
  if (!valueOk || !fromOk || !toOk) return 0;
  if (from > to) {
    ConsoleWrite(zav, "   Beginning address is greater than the ending address.");
    return 0;
  }
  char line[32];
  std::snprintf(line, sizeof line, "F %X %X %X", value, from, to);
  SendAndWait(zav, line, LongTimeoutTicks(zav));
  return 1;
}

int16_t LockCommand(Zav& zav) {
  if (zav.target.partModel == 0 && !zav.target.keyEntered) {
    ConsoleWrite(zav, "\n   CAUTION: Encryption Key has not been entered\n");
  }
  SendAndWait(zav, "Z", kShortTimeoutTicks);
  zav.target.keyEntered = 0;
  return 1;
}

int16_t UnlockCommand(Zav& zav) {
  SendAndWait(zav, "U", LongTimeoutTicks(zav));
  zav.target.keyEntered = 0;
  return 1;
}

int16_t ModemCommand(Zav& zav) {
  const TargetInfo& t = zav.target;
  if (t.partModel == 0 || t.loaderVersion != kModemLoaderVersion) {
    ConsoleWrite(zav, "   MODEM is not supported on this Target Device");
    return 0;
  }
  const int16_t current = (t.CRC & CRC_MODEM_BIT) ? 1 : 0;
  const int16_t wanted = ParseOnOff(zav, current);
  if (wanted == 2) return 0;
  // The loader only toggles the bit, so it is told only when it must change.
  if (wanted != current) SendAndWait(zav, "M", kShortTimeoutTicks);
  return 1;
}

}  // namespace zav
