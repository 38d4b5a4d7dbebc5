/*
 * Parses the loader's answer to "R" into the TargetInfo mirror and derives the memory model and
 * range end from it. ReadRegisters empties the ring, sends "R", waits for the prompt and hands the
 * reply to ParseRegisterReport, which picks a parser by partModel. The named-pair parser looks up
 * each letter run in RegisterTable and stores the value through the descriptor's member pointer,
 * setting its seen bit. registersSeen is cleared at the start of each parse, so later checks see
 * only what this read reported.
 */
#include "target/register_model.h"

#include <cstring>

#include "serial/serial_driver.h"
#include "shell/console.h"
#include "target/loader_exchange.h"

namespace zav {

namespace {

// The name buffer holds 25 letters and its NUL.
constexpr size_t kLongestName = 25;

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Expects a hex digit; both callers here test IsHexDigit on each character first.
uint16_t HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint16_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint16_t>(c - 'a' + 10);
  return static_cast<uint16_t>(c - 'A' + 10);
}

// Example: "2F" gives 2 * 16 + 15 = 0x2F.
uint16_t HexByte(const char* pair) {
  return static_cast<uint16_t>(HexValue(pair[0]) * 16 + HexValue(pair[1]));
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

const RegisterDescriptor* FindRegister(const char* name, size_t length) {
  // Lengths must match exactly, so "MC" and "MCONX" name no register.
  if (length > kLongestName) return nullptr;
  for (const RegisterDescriptor& reg : RegisterTable) {
    if (std::strlen(reg.name) == length && std::strncmp(reg.name, name, length) == 0) return &reg;
  }
  return nullptr;
}

RegisterReport ParseModel0Report(TargetInfo& target, const char* answer) {
  for (size_t i = 0; answer[i] != '\0'; ++i) {
    // answer[i] is not the NUL here, so reading answer[i + 1] stays inside the string.
    if (IsHexDigit(answer[i]) && IsHexDigit(answer[i + 1])) {
      target.MCON = HexByte(answer + i);
      target.rangeEnd = (target.MCON & MCON_BIT3) ? 0x7FFF : 0x1FFF;
      target.registersSeen |= SEEN_MCON;
      return RegisterReport::READ;
    }
  }
  return RegisterReport::UNREADABLE;
}

// Steps over one character, never past the end of the answer.
size_t StepOver(const char* answer, size_t i) {
  return answer[i] != '\0' ? i + 1 : i;
}

// Reads "NAME:XX" pairs; anything else is passed over.
void ParseNamedPairs(TargetInfo& target, const char* answer) {
  size_t i = 0;
  while (answer[i] != '\0') {
    size_t length = 0;
    while (IsLetter(answer[i + length])) ++length;
    // A non-letter outside a pair, such as a blank, is skipped one character at a time.
    if (length == 0) {
      ++i;
      continue;
    }
    const RegisterDescriptor* reg = FindRegister(answer + i, length);
    i += length;
    // An unknown name is skipped whole, so the scan resumes after its letters.
    if (reg == nullptr) continue;
    if (answer[i] != ':') {
      i = StepOver(answer, i);
      continue;
    }
    ++i;
    if (!IsHexDigit(answer[i]) || !IsHexDigit(answer[i + 1])) {
      i = StepOver(answer, i);
      continue;
    }
    target.registersSeen |= reg->seenBit;
    target.*(reg->field) = HexByte(answer + i);
    // Example: in "MCON:20 RPCTL:01" the value occupies indices 5 and 6, and stepping over the
    // blank at 7 resumes at 8, the R of RPCTL.
    i = StepOver(answer, i + 2);  // the separator after the value
  }
}

}  // namespace

// Example: MCON 0x0A with RPCTL 0x01 gives 4 + 2 + 1 = 7, and MCON 0x20 with RPCTL 0x01 gives 1,
// whose range end is 0x3FFF.
uint16_t MemoryModelOf(uint16_t mcon, uint16_t rpctl) {
  return static_cast<uint16_t>(((mcon & MCON_BIT1) ? 4 : 0) + ((mcon & MCON_BIT3) ? 2 : 0) +
                               ((rpctl & RPCTL_BIT0) ? 1 : 0));
}

RegisterReport ParseRegisterReport(TargetInfo& target, const char* answer) {
  target.registersSeen = 0;
  // LOCKED is checked before anything is parsed, so a locked part's answer stores no register.
  if (std::strstr(answer, "LOCKED") != nullptr) return RegisterReport::LOCKED;
  if (target.partModel == 0) return ParseModel0Report(target, answer);
  ParseNamedPairs(target, answer);
  // memoryModel and rangeEnd keep their earlier values here, and RegisterReadFailed reports this
  // case.
  if ((target.registersSeen & SEEN_REQUIRED) != SEEN_REQUIRED) {
    return RegisterReport::MISSING_REQUIRED;
  }
  target.memoryModel = MemoryModelOf(target.MCON, target.RPCTL);
  target.rangeEnd = MemoryModelTable[target.memoryModel].rangeEnd;
  return RegisterReport::READ;
}

bool RegisterReadFailed(const TargetInfo& target) {
  // Model 0 reports MCON alone, and its failed read says nothing.
  return target.partModel != 0 && (target.registersSeen & SEEN_REQUIRED) != SEEN_REQUIRED;
}

int16_t ReadRegisters(Zav& zav) {
  zav.target.registersSeen = 0;
  // Emptying the ring first keeps stale bytes out of the reply that is parsed.
  RingReset(zav);
  SendLine(zav, "R");
  ReplyBuffer reply;
  WaitForPrompt(zav, reply, kShortTimeoutTicks);
  switch (ParseRegisterReport(zav.target, reply.c_str())) {
    case RegisterReport::LOCKED:
      ConsoleWrite(zav, "   Part is locked.");
      return -1;
    case RegisterReport::UNREADABLE:
      return 0;
    case RegisterReport::MISSING_REQUIRED:
      ConsoleWrite(zav, "   Unable to read registers.");
      return 0;
    case RegisterReport::READ:
      break;
  }
  // After a successful read MCON comes from two hex digits, so it lies in 0 to 0xFF and cannot
  // collide with the -1 of a locked part.
  return static_cast<int16_t>(zav.target.MCON);
}

}  // namespace zav
