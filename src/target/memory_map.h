// The memory map of the part: the RANGE keywords and their accepted
// combinations, the partition lists, and the PES write before each command.
//
// Principles of operation. RANGE's words are turned into a key, one hex digit
// per word (8k 1, 16k 2, 32k 3, 64k 4, 128k 5, fixed 6, variable 7, anything
// else 8), so "64k 32k fixed" is 436h. Fifteen keys are accepted on models
// other than 0; each says how MCON bits 1 and 3 and RPCTL bit 0 are set.
// A partition is an index 0-15 in the upper nibble of MCON; which addresses
// the indices stand for depends on the model (2K steps on model 0, 4K steps
// otherwise, the last one 8000h or FFFFh). The CRC range uses the 4K list
// without 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "context/zav.h"

namespace zav {

struct RangeKeyword {
  const char* word;
  int minLetters;
  uint16_t digit;  // the word's digit in the RANGE key
};

inline constexpr std::array<RangeKeyword, 7> RangeKeywords{{
    {"8k", 1, 1},
    {"16k", 2, 2},
    {"32k", 2, 3},
    {"64k", 2, 4},
    {"128k", 3, 5},
    {"fixed", 1, 6},
    {"variable", 1, 7},
}};
// The digit of a word that matches no keyword.
inline constexpr uint16_t kNoKeywordDigit = 8;

struct RangeCombination {
  uint16_t key;
  bool mconBit1;
  bool mconBit3;
  bool rpctlBit0;
  uint16_t memoryModel;  // what the bits select
};

inline constexpr std::array<RangeCombination, 15> RangeCombinations{{
    {0x01, false, false, false, 0},  // 8k
    {0x02, false, false, true, 1},   // 16k
    {0x03, false, true, false, 2},   // 32k
    {0x04, false, true, true, 3},    // 64k
    {0x05, true, true, true, 7},     // 128k
    {0x17, false, false, false, 0},  // 8k variable
    {0x27, false, false, true, 1},   // 16k variable
    {0x34, true, false, false, 4},   // 32k 64k
    {0x37, false, true, false, 2},   // 32k variable
    {0x43, true, false, true, 5},    // 64k 32k
    {0x44, true, true, false, 6},    // 64k 64k
    {0x47, false, true, true, 3},    // 64k variable
    {0x346, true, false, false, 4},  // 32k 64k fixed
    {0x436, true, false, true, 5},   // 64k 32k fixed
    {0x446, true, true, false, 6},   // 64k 64k fixed
}};

// The index of the first keyword that `word` abbreviates, or -1.
int16_t FindRangeKeyword(const char* word);
// The RANGE key of the words `firstWord`..count of `args`, each keyword's
// digit in turn (kNoKeywordDigit for a word that matches none); 0 without
// words. RANGE starts after its command word (1), the PROGRAM dialogue's
// answer at its first word (0).
uint16_t RangeKeyOf(const ArgumentList& args, int16_t firstWord);
// The combination with `key`, or nullptr.
const RangeCombination* FindRangeCombination(uint16_t key);

// Highest partition index each variable memory model (0-3) allows.
inline constexpr std::array<uint16_t, 4> kPartitionLimit{2, 4, 8, 15};

enum class PartitionList { MODEL0, MODEL12, CRC };

// The address of `index` (0-15) in `list`.
uint16_t PartitionAddress(PartitionList list, uint16_t index);
// The index whose address is `address` (index 0 is not part of the CRC
// list), or -1.
int16_t PartitionIndexOf(PartitionList list, uint16_t address);
// "   Legal Partitions are:" (or "   Legal CRC Partitions are:") and the
// list's addresses, eight to a line.
std::string FormatPartitionList(PartitionList list);

// Converts `word` with ParseNumber and returns its partition index (0-15) in
// the list of the identified model; -1 after the parser's message or after
// printing the legal list.
int16_t LookupPartition(Zav& zav, const char* word);
// The same for the CRC list: 1-15 or -1.
int16_t LookupCrcPartition(Zav& zav, const char* word);

// Run by the dispatcher before every command that passed its checks: when
// the part is not model 0 and pesOn is set, writes MCON with the PES bit
// ("W MCON %X" and an extra CR), waits for the prompt, waits 3 ticks,
// re-reads the registers and empties the ring.
void WritePesBeforeCommand(Zav& zav);

}  // namespace zav
