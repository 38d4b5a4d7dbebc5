/*
 * Tests the memory-map tables: turning RANGE words into a key, finding that key among the allowed
 * combinations, and checking the partition lists. Each combination row's MCON and RPCTL flags must
 * reproduce its memory model through MemoryModelOf. Partition lists are checked both for
 * address-to-index lookup and for their printed listing.
 */
#include "target/memory_map.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "target/register_model.h"

namespace zav {
namespace {

// An argument list as the tokenizer leaves it: token 0 is the command word.
ArgumentList Args(std::initializer_list<const char*> words) {
  ArgumentList args;
  // One less than the number of words, because token 0 is the command word.
  args.count = static_cast<int16_t>(words.size()) - 1;
  int i = 0;
  for (const char* word : words) args.tokens[i++] = word;
  return args;
}

// Each word adds one hex digit, with the first word highest, so "64k 32k fixed" gives 4, 3, 6,
// that is 0x436. A word must be a prefix of a known word and long enough to tell it from the
// others; otherwise it gives 8, as an empty word does.
TEST(RangeKey, OneDigitPerWord) {
  struct {
    ArgumentList args;
    uint16_t key;
  } const cases[] = {
      {Args({"range"}), 0x0},
      {Args({"range", "8"}), 0x1},
      {Args({"range", "16"}), 0x2},
      {Args({"range", "32k"}), 0x3},
      {Args({"range", "64"}), 0x4},
      {Args({"range", "128"}), 0x5},
      {Args({"range", "f"}), 0x6},
      {Args({"range", "var"}), 0x7},
      {Args({"range", "1"}), 0x8},     // too short for 16k and 128k
      {Args({"range", "12"}), 0x8},    // 128k needs three letters
      {Args({"range", "64kb"}), 0x8},  // not a prefix
      {Args({"range", "64k", "32k", "fixed"}), 0x436},
      {Args({"range", "fixed", "64k", "32k"}), 0x643},
      {Args({"range", "8k", ""}), 0x18},  // an empty argument matches nothing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RangeKeyOf(c.args, 1), c.key) << c.args.Arg(1) << " " << c.args.Arg(2);
  }
  // From the first word on, as the PROGRAM dialogue reads its answer.
  EXPECT_EQ(RangeKeyOf(Args({"64k", "32k", "fixed"}), 0), 0x436);
  // Starting at index 0 also reads "range" itself, which matches nothing (8), and then "8k" (1),
  // giving 0x81.
  EXPECT_EQ(RangeKeyOf(Args({"range", "8k"}), 0), 0x81);
}

TEST(RangeCombinations, EachRowSelectsItsMemoryModel) {
  for (const RangeCombination& row : RangeCombinations) {
    // A match at this very row's address means no earlier row has the same key.
    const RangeCombination* found = FindRangeCombination(row.key);
    ASSERT_EQ(found, &row);
    const uint16_t mcon = (row.mconBit1 ? MCON_BIT1 : 0) | (row.mconBit3 ? MCON_BIT3 : 0);
    const uint16_t rpctl = row.rpctlBit0 ? RPCTL_BIT0 : 0;
    EXPECT_EQ(MemoryModelOf(mcon, rpctl), row.memoryModel) << std::hex << row.key;
  }
  // Refused keys include no word, a lone "fixed", words out of order, repeats and an unmatched
  // word.
  for (uint16_t refused : {0x0, 0x6, 0x13, 0x16, 0x643, 0x8, 0x48, 0x4446}) {
    EXPECT_EQ(FindRangeCombination(refused), nullptr) << std::hex << refused;
  }
}

// An address not in the list gives -1. MODEL0 steps by 0x800 up to 0x7000 and then jumps to 0x8000
// at index 15. MODEL12 steps by 0x1000 and ends at 0xFFFF. The CRC list refuses 0x0000 but keeps
// the MODEL12 indices, so 0x1000 is still index 1.
TEST(PartitionLists, AddressesAndIndices) {
  struct {
    PartitionList list;
    uint16_t address;
    int16_t index;
  } const cases[] = {
      {PartitionList::MODEL0, 0x0000, 0},   {PartitionList::MODEL0, 0x0800, 1},
      {PartitionList::MODEL0, 0x7000, 14},  {PartitionList::MODEL0, 0x7800, -1},
      {PartitionList::MODEL0, 0x8000, 15},  {PartitionList::MODEL0, 0x1000, 2},
      {PartitionList::MODEL12, 0x0000, 0},  {PartitionList::MODEL12, 0x0800, -1},
      {PartitionList::MODEL12, 0xE000, 14}, {PartitionList::MODEL12, 0xF000, -1},
      {PartitionList::MODEL12, 0xFFFF, 15}, {PartitionList::CRC, 0x0000, -1},
      {PartitionList::CRC, 0x1000, 1},      {PartitionList::CRC, 0xFFFF, 15},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PartitionIndexOf(c.list, c.address), c.index) << std::hex << c.address;
  }
}

// A header line, then eight entries per line, each followed by two spaces. The CRC listing has 15
// entries because 0000 is left out.
TEST(PartitionLists, ListingText) {
  EXPECT_EQ(FormatPartitionList(PartitionList::MODEL0),
            "   Legal Partitions are:"
            "\n      0000  0800  1000  1800  2000  2800  3000  3800  "
            "\n      4000  4800  5000  5800  6000  6800  7000  8000  \n");
  EXPECT_EQ(FormatPartitionList(PartitionList::MODEL12),
            "   Legal Partitions are:"
            "\n      0000  1000  2000  3000  4000  5000  6000  7000  "
            "\n      8000  9000  A000  B000  C000  D000  E000  FFFF  \n");
  EXPECT_EQ(FormatPartitionList(PartitionList::CRC),
            "   Legal CRC Partitions are:"
            "\n      1000  2000  3000  4000  5000  6000  7000  8000  "
            "\n      9000  A000  B000  C000  D000  E000  FFFF  \n");
}

}  // namespace
}  // namespace zav
