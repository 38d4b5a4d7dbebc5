/*
 * Implements the RANGE key lookup, the partition lists and the PES write. RangeKeyOf folds each
 * argument word into one hex digit of a key with FindRangeKeyword, and FindRangeCombination finds
 * that key in RangeCombinations. Partition lookups parse a number, search the list that fits the
 * model (or the CRC list), and print the legal addresses on a miss. WritePesBeforeCommand writes
 * MCON to the loader, then re-reads the registers.
 */
#include "target/memory_map.h"

#include <cstdio>

#include "serial/serial_driver.h"
#include "serial/timer_keys.h"
#include "shell/arguments.h"
#include "shell/console.h"
#include "target/loader_exchange.h"
#include "target/register_model.h"

namespace zav {

namespace {

constexpr uint16_t kPartitions = 16;
constexpr uint16_t kPesPauseTicks = 3;

int16_t LookupIn(Zav& zav, PartitionList list, const char* word) {
  const ParsedNumber number = ParseNumber(zav, word);
  if (!number.ok) return -1;
  const int16_t index = PartitionIndexOf(list, number.value);
  // A number that parses but matches no address prints the legal list; a parse failure has already
  // returned -1 without it.
  if (index < 0) ConsoleWrite(zav, FormatPartitionList(list).c_str());
  return index;
}

}  // namespace

int16_t FindRangeKeyword(const char* word) {
  for (size_t i = 0; i < RangeKeywords.size(); ++i) {
    if (MatchAbbreviation(word, RangeKeywords[i].word, RangeKeywords[i].minLetters)) {
      return static_cast<int16_t>(i);
    }
  }
  return -1;
}

uint16_t RangeKeyOf(const ArgumentList& args, int16_t firstWord) {
  uint16_t key = 0;
  // The last word is at index args.count, so the loop includes it.
  for (int i = firstWord; i <= args.count; ++i) {
    const int16_t keyword = FindRangeKeyword(args.Arg(i));
    const uint16_t digit = keyword < 0 ? kNoKeywordDigit : RangeKeywords[keyword].digit;
    // Each word shifts the earlier digits up one nibble: "32k 64k" gives 3, then 3*16+4 = 34h.
    key = static_cast<uint16_t>(key * 16 + digit);
  }
  return key;
}

const RangeCombination* FindRangeCombination(uint16_t key) {
  for (const RangeCombination& combination : RangeCombinations) {
    if (combination.key == key) return &combination;
  }
  return nullptr;
}

uint16_t PartitionAddress(PartitionList list, uint16_t index) {
  if (list == PartitionList::MODEL0) {
    // Model 0 steps by 800h (index 3 gives 1800h), but index 15 gives 8000h instead of 7800h.
    return index == 15 ? 0x8000 : static_cast<uint16_t>(index * 0x800);
  }
  // Other lists step by 1000h, and index 15 gives FFFFh instead of F000h.
  return index == 15 ? 0xFFFF : static_cast<uint16_t>(index * 0x1000);
}

int16_t PartitionIndexOf(PartitionList list, uint16_t address) {
  // The CRC list starts at index 1, so address 0 never matches in it.
  const uint16_t first = list == PartitionList::CRC ? 1 : 0;
  for (uint16_t index = first; index < kPartitions; ++index) {
    if (PartitionAddress(list, index) == address) return static_cast<int16_t>(index);
  }
  return -1;
}

std::string FormatPartitionList(PartitionList list) {
  std::string out =
      list == PartitionList::CRC ? "   Legal CRC Partitions are:" : "   Legal Partitions are:";
  const uint16_t first = list == PartitionList::CRC ? 1 : 0;
  for (uint16_t index = first; index < kPartitions; ++index) {
    // Counting from the list's first index breaks the line after eight addresses in every list:
    // the CRC list's fifteen print as eight and seven.
    const uint16_t position = index - first;
    if (position == 0 || position == 8) out += "\n      ";
    char value[8];
    std::snprintf(value, sizeof value, "%04X  ", PartitionAddress(list, index));
    out += value;
  }
  out += "\n";
  return out;
}

int16_t LookupPartition(Zav& zav, const char* word) {
  const PartitionList list =
      zav.target.partModel == 0 ? PartitionList::MODEL0 : PartitionList::MODEL12;
  return LookupIn(zav, list, word);
}

int16_t LookupCrcPartition(Zav& zav, const char* word) {
  return LookupIn(zav, PartitionList::CRC, word);
}

void WritePesBeforeCommand(Zav& zav) {
  if (zav.target.partModel == 0 || !zav.target.pesOn) return;
  // The CR inside the text makes the loader see an empty line after the write.
  char line[24];
  // MCON is written with the PES bit added to its stored value.
  std::snprintf(line, sizeof line, "W MCON %X\r", zav.target.MCON | MCON_PES);
  SendLine(zav, line);
  ReplyBuffer reply;
  WaitForPrompt(zav, reply, 0);
  // After the prompt and pause, the registers are read again to take in the write, and the ring is
  // emptied so the next command's wait starts with no leftover bytes.
  WaitTicks(zav, kPesPauseTicks);
  ReadRegisters(zav);
  RingReset(zav);
}

}  // namespace zav
