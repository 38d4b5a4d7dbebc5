/*
 * Turns the RANGE, PARTITION, INCLUDE and PES commands into register writes to the loader. Each
 * command reads the TargetInfo mirror and builds a new MCON, RPCTL or CRC value from its argument
 * and the bits it keeps. SendAndWait then formats that value as one line and waits for the prompt.
 * RANGE branches on partModel: model 0 takes one keyword that flips MCON bit 3, while other models
 * take a combination that sets three model bits. INCLUDE runs every IncludeRefusal check before it
 * writes CRC and sends "I".
 */
#include "target/memory_map_commands.h"

#include <cstdio>

#include "serial/serial_driver.h"
#include "shell/arguments.h"
#include "shell/console.h"
#include "target/loader_exchange.h"
#include "target/memory_map.h"
#include "target/register_model.h"

namespace zav {

namespace {

// A PARTITION keeps only MCON's low nibble and puts the partition index in the upper nibble.
constexpr uint16_t kMconPartitionMask = 0x0F;  // MCON bits kept under a new partition

// Sends `format` with `value` and waits the short time for the prompt.
int16_t SendAndWait(Zav& zav, const char* format, uint16_t value, uint16_t timeoutTicks) {
  // The longest format used here, "W RPCTL %X", needs at most 13 bytes with four hex digits and
  // the NUL.
  char line[24];
  std::snprintf(line, sizeof line, format, value);
  SendLine(zav, line);
  ReplyBuffer reply;
  return WaitForPrompt(zav, reply, timeoutTicks);
}

int16_t RefuseRange(Zav& zav) {
  ConsoleWrite(zav, "   Invalid range arguments - check help.");
  return 0;
}

// Example: WithBit(0x20, MCON_BIT3, true) gives 0x28, and WithBit(0x28, MCON_BIT3, false) gives
// 0x20.
uint16_t WithBit(uint16_t value, uint16_t bit, bool on) {
  return static_cast<uint16_t>(on ? (value | bit) : (value & ~bit));
}

int16_t RangeOnModel0(Zav& zav) {
  const int16_t keyword = FindRangeKeyword(zav.args.Arg(1));
  const bool oneWord = zav.args.count == 1;
  // Only a single word is accepted: keyword 0 clears MCON bit 3 and keyword 2 sets it. The next
  // register read turns that bit into a range end of 0x1FFF or 0x7FFF.
  if (oneWord && keyword == 0) {
    zav.target.MCON = WithBit(zav.target.MCON, MCON_BIT3, false);
  } else if (oneWord && keyword == 2) {
    zav.target.MCON = WithBit(zav.target.MCON, MCON_BIT3, true);
  } else {
    return RefuseRange(zav);
  }
  return SendAndWait(zav, "W %X", zav.target.MCON, kShortTimeoutTicks);
}

int16_t RangeOnOtherModels(Zav& zav) {
  const RangeCombination* combination = FindRangeCombination(RangeKeyOf(zav.args, 1));
  if (combination == nullptr) return RefuseRange(zav);
  TargetInfo& t = zav.target;
  // These three bits feed MemoryModelOf: for example, bit 1 on, bit 3 off and RPCTL bit 0 on
  // select model 5.
  t.MCON = WithBit(t.MCON, MCON_BIT1, combination->mconBit1);
  t.MCON = WithBit(t.MCON, MCON_BIT3, combination->mconBit3);
  t.RPCTL = WithBit(t.RPCTL, RPCTL_BIT0, combination->rpctlBit0);
  SendAndWait(zav, "W MCON %X", t.MCON, kShortTimeoutTicks);
  // The command's result is that of the RPCTL write.
  return SendAndWait(zav, "W RPCTL %X", t.RPCTL, kShortTimeoutTicks);
}

struct CodePartition {
  uint16_t index;  // the code partition's index
  uint16_t limit;  // the highest index the memory model allows
};

// Models 4 to 7 have a fixed code partition. The others read it from MCON's upper nibble, so MCON
// 0x25 gives index 2, and memoryModel & 3 keeps the kPartitionLimit index within 0 to 3.
CodePartition CodePartitionOf(const TargetInfo& t) {
  switch (t.memoryModel) {
    case 4:
      return {8, 8};
    case 5:
    case 6:
    case 7:
      return {15, 15};
    default:
      return {static_cast<uint16_t>((t.MCON >> 4) & 0x0F), kPartitionLimit[t.memoryModel & 3]};
  }
}

// The first reason the CRC range cannot be included, or nullptr.
const char* IncludeRefusal(const TargetInfo& t, uint16_t crcIndex) {
  // The checks run in this order, and only the first one that fails is reported.
  const CodePartition code = CodePartitionOf(t);
  if (code.index > code.limit) return "   ERROR: The partition is greater than the range.";
  if (crcIndex > code.index) return "   ERROR: The CRC range is greater than the Code partition.";
  if (t.MSL == 0) return "   ERROR: Can not do includes to DATA space.  MSL = 0";
  if (t.MCON & MCON_PES) return "   ERROR: Can not do includes to PES space.  PES = 1";
  return nullptr;
}

}  // namespace

int16_t RangeCommand(Zav& zav) {
  return zav.target.partModel == 0 ? RangeOnModel0(zav) : RangeOnOtherModels(zav);
}

int16_t PartitionCommand(Zav& zav) {
  const int16_t index = LookupPartition(zav, zav.args.Arg(1));
  if (index < 0) return 0;
  // Example: index 3 with MCON 0x28 gives 0x38, keeping the low nibble 8.
  const uint16_t mcon =
      static_cast<uint16_t>((index << 4) | (zav.target.MCON & kMconPartitionMask));
  const char* format = zav.target.partModel == 0 ? "W %X" : "W MCON %X";
  return SendAndWait(zav, format, mcon, kShortTimeoutTicks);
}

int16_t IncludeCommand(Zav& zav) {
  if (zav.target.partModel == 0) {
    ConsoleWrite(zav, "   INCLUDE is not supported on this Target Device");
    return 0;
  }
  const int16_t crcIndex = LookupCrcPartition(zav, zav.args.Arg(1));
  if (crcIndex < 0) return 0;
  if (const char* refusal = IncludeRefusal(zav.target, static_cast<uint16_t>(crcIndex))) {
    ConsoleWrite(zav, refusal);
    return 0;
  }
  // Checking on (bit 0), the modem and other bits of the part's CRC kept.
  const uint16_t crc = static_cast<uint16_t>((crcIndex << 4) | 0x01 | (zav.target.CRC & 0x0E));
  SendAndWait(zav, "W CRC %X", crc, 0);
  SendLine(zav, "I");
  ReplyBuffer reply;
  if (!WaitForPrompt(zav, reply, LongTimeoutTicks(zav))) return 0;
  // A prompt whose reply lacks "DONE" is reported as an include failure.
  if (reply.Contains("DONE")) return 1;
  ConsoleWrite(zav, "   Include Failure.");
  return 0;
}

int16_t PesCommand(Zav& zav) {
  if (zav.target.partModel == 0) {
    ConsoleWrite(zav, "   PES not supported on this Target Device");
    return 0;
  }
  const int16_t choice = ParseOnOff(zav, zav.target.pesOn);
  // Choices other than 0 and 1 leave pesOn as it is here.
  if (choice == 0) zav.target.pesOn = 0;
  if (choice == 1) zav.target.pesOn = 1;
  return 1;
}

}  // namespace zav
