/*
 * Carries out ECHO, WAIT and OVERRIDE. ECHO turns the raw line's text into bytes through its
 * escapes, writes them to the port and copies received bytes to the console. WAIT idles until a
 * tick deadline or a key. OVERRIDE sets dtrOverride from ParseOnOff.
 */
#include "serial/echo_wait_override_commands.h"

#include <cstring>
#include <string>

#include "serial/serial_driver.h"
#include "serial/timer_keys.h"
#include "shell/arguments.h"
#include "shell/console.h"

namespace zav {

namespace {

constexpr uint16_t kEchoReplyTicks = 6;
constexpr int16_t kLongestDelay = 16536;

bool IsOctalDigit(char c) {
  return c >= '0' && c <= '7';
}

// Reads a backslash escape at `text` (which points at the backslash); appends
// its byte to `bytes` and returns the first character after it.
const char* TakeEscape(const char* text, std::string& bytes) {
  if (text[1] == 'n') {
    bytes.push_back('\r');
    return text + 2;
  }
  if (!IsOctalDigit(text[1])) {
    bytes.push_back('\\');
    return text + 1;
  }
  const char* digit = text + 1;
  unsigned value = 0;
  // At most three octal digits are taken, so \1234 sends octal 123 (0x53) and then '4'. For \777
  // the mask keeps 0x7F.
  for (int taken = 0; taken < 3 && IsOctalDigit(*digit); ++taken, ++digit) {
    value = value * 8 + static_cast<unsigned>(*digit - '0');
  }
  bytes.push_back(static_cast<char>(value & 0x7F));
  return digit;
}

}  // namespace

const char* EchoTextStart(const char* rawLine) {
  // strchr looks for a blank before the other separators are checked, so a blank anywhere in the
  // line wins over an earlier tab or comma.
  if (const char* blank = std::strchr(rawLine, ' ')) return blank + 1;
  size_t word = std::strcspn(rawLine, "\t\r\n\f,\"'");
  return rawLine[word] == '\0' ? rawLine + word : rawLine + word + 1;
}

std::string EchoBytes(const char* text) {
  std::string bytes;
  while (*text != '\0') {
    if (*text == '\\') {
      text = TakeEscape(text, bytes);
    } else {
      bytes.push_back(*text++);
    }
  }
  return bytes;
}

int16_t EchoCommand(Zav& zav) {
  if (zav.args.count == 0) return 1;
  for (char byte : EchoBytes(EchoTextStart(zav.args.rawLine.data()))) {
    PortWriteByte(zav, static_cast<uint8_t>(byte));
  }
  WaitTicks(zav, kEchoReplyTicks);
  // A 0 from RingRead ends the loop, so a received NUL stops the copy and any bytes after it stay
  // in the ring.
  for (uint8_t byte = RingRead(zav); byte != 0; byte = RingRead(zav)) {
    const char text[2] = {static_cast<char>(byte), '\0'};
    ConsoleWrite(zav, text);
  }
  return 1;
}

int16_t WaitCommand(Zav& zav) {
  // The parsed long is cut to signed 16 bits first, so 65537 becomes 1 and passes the range check.
  auto delay = static_cast<int16_t>(ParseDecimalLong(zav.args.Arg(1)));
  if (delay < 1 || delay > kLongestDelay) {
    ConsoleWrite(zav, "   Delay must be from 1 to 16536 units.\n");
    return 0;
  }
  const TickDeadline deadline = DeadlineAfter(zav, static_cast<uint16_t>(delay));
  for (;;) {
    if (KeyAvailable(zav)) {
      ReadKey(zav);
      return 1;
    }
    if (DeadlinePassed(zav, deadline)) return 1;
    IdleUntil(zav, deadline);
  }
}

int16_t OverrideCommand(Zav& zav) {
  int16_t wanted = ParseOnOff(zav, zav.shell.dtrOverride);
  if (wanted == 0 || wanted == 1) zav.shell.dtrOverride = wanted;
  return 1;
}

}  // namespace zav
