/*
 * Implements READ, WRITE and MCON over the TargetInfo mirror. READ only prints what the last
 * register read stored, filtered by registersSeen. WRITE and MCON send a "W" line holding the
 * value's low byte and wait the short time-out for the prompt, without updating the mirror.
 */
#include "target/register_commands.h"

#include <array>
#include <cstdio>

#include "serial/serial_driver.h"
#include "shell/arguments.h"
#include "shell/console.h"
#include "target/loader_exchange.h"
#include "target/register_model.h"

namespace zav {

namespace {

struct WritableRegister {
  const char* word;  // as typed, lower case
  int minLetters;
  uint16_t seenBit;
  const char* name;  // as sent
};

// In matching order: the first match wins, so a lone "r" is RPCTL.
constexpr std::array<WritableRegister, 8> kWritableRegisters{{
    {"calib", 2, SEEN_CALIB, "CALIB"},
    {"crc", 2, SEEN_CRC, "CRC"},
    {"mcon", 2, SEEN_MCON, "MCON"},
    {"msl", 2, SEEN_MSL, "MSL"},
    {"rpctl", 1, SEEN_RPCTL, "RPCTL"},
    {"rar", 2, SEEN_RAR, "RAR"},
    {"rcr", 2, SEEN_RCR, "RCR"},
    {"rtr", 2, SEEN_RTR, "RTR"},
}};

// The "W" line for register `word` and `value`, or false when refused.
bool FormatWriteLine(const Zav& zav, const char* word, uint16_t value, char* line, size_t size) {
  // Model 0 has one writable register, so only an abbreviation of "mcon" is accepted and the line
  // carries no register name.
  if (zav.target.partModel == 0) {
    if (!MatchAbbreviation(word, "mcon", 2)) return false;
    std::snprintf(line, size, "W %X", value);
    return true;
  }
  for (const WritableRegister& reg : kWritableRegisters) {
    if (!MatchAbbreviation(word, reg.word, reg.minLetters)) continue;
    // A name that matches but was not reported by the last register read is refused, rather than
    // tried against the next entry.
    if (!(zav.target.registersSeen & reg.seenBit)) return false;
    std::snprintf(line, size, "W %s %X", reg.name, value);
    return true;
  }
  return false;
}

}  // namespace

int16_t ReadCommand(Zav& zav) {
  const TargetInfo& t = zav.target;
  if (t.registersSeen & SEEN_MCON) ConsolePrintf(zav, "   Mcon:%2.2X", t.MCON);
  if (t.partModel == 0) return 1;
  // READ's own order after MCON, as indices into RegisterTable.
  static constexpr int kReadOrder[] = {6, 3, 1, 0, 4, 5, 7};  // RPCTL MSL CRC CALIB RAR RCR RTR
  for (const int index : kReadOrder) {
    const RegisterDescriptor& reg = RegisterTable[index];
    // The descriptor's member pointer picks the field, so each reported register is printed with
    // its own format.
    if (t.registersSeen & reg.seenBit) ConsolePrintf(zav, reg.readFormat, t.*(reg.field));
  }
  return 1;
}

int16_t WriteCommand(Zav& zav) {
  const ParsedNumber number = ParseNumber(zav, zav.args.Arg(2));
  if (!number.ok) return 0;
  char line[32];
  // Only the low byte is sent: 0x1234 is written as 34.
  const uint16_t value = number.value & 0xFF;
  if (!FormatWriteLine(zav, zav.args.Arg(1), value, line, sizeof line)) {
    ConsoleWrite(zav, "   Invalid Register Requested");
    return 0;
  }
  SendLine(zav, line);
  ReplyBuffer reply;
  WaitForPrompt(zav, reply, kShortTimeoutTicks);
  return 1;
}

int16_t MconCommand(Zav& zav) {
  if (zav.target.partModel != 0) {
    ConsoleWrite(zav, "   This command is only valid with a QZ8300.");
    return 0;
  }
  const ParsedNumber number = ParseNumber(zav, zav.args.Arg(1));
  if (!number.ok) return 0;
  char line[16];
  // WRITE masks the same way: 0x1FF is sent as "W FF".
  std::snprintf(line, sizeof line, "W %X", number.value & 0xFF);
  SendLine(zav, line);
  ReplyBuffer reply;
  WaitForPrompt(zav, reply, kShortTimeoutTicks);
  return 1;
}

}  // namespace zav
