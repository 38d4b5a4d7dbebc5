// The record codec: parsing, formatting and the hex pair reader.
#include "target/hex_record.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace zav {
namespace {

// Sentinels planted before each parse, so a test can tell the fields a parse wrote from those it
// left alone; 0xAA fits in a byte, like a real cell.
constexpr uint16_t kUntouchedAddress = 0xBEEF;
constexpr int16_t kUntouchedCount = 77;
constexpr uint16_t kUntouchedCell = 0xAA;

// Every field is set to a sentinel and data.fill covers all cells, so any cell past what a parse
// wrote still reads kUntouchedCell.
RecordBuffer Untouched() {
  RecordBuffer record;
  record.address = kUntouchedAddress;
  record.byteCount = kUntouchedCount;
  record.data.fill(kUntouchedCell);
  return record;
}

// Type 02 is refused after the count is stored but before the address is, so ":00000002FE" keeps
// kUntouchedAddress with count 0. A count pair that fails to read is stored as -1, as with
// ":G3003000". In ":03003000023" the lone "3" cannot form a pair, so cell 1 stays 0xAA.
TEST(ParseHexRecord, Results) {
  struct Case {
    const char* text;
    int16_t result;
    uint16_t address;
    int16_t byteCount;
    std::vector<uint16_t> cells;
  };
  const Case cases[] = {
      {":0300300002337A1E", RecordData, 0x0030, 3, {0x02, 0x33, 0x7A}},
      {":0300300002337AFF", RecordData, 0x0030, 3, {0x02, 0x33, 0x7A}},  // checksum not compared
      {":0300300002337a1e", RecordData, 0x0030, 3, {0x02, 0x33, 0x7A}},
      {":0300300002337A1E\n", RecordData, 0x0030, 3, {0x02, 0x33, 0x7A}},
      {":00000001FF ;", RecordEnd, 0x0000, 0, {}},
      {"   :00000001FF", RecordEnd, 0x0000, 0, {}},
      {":00100000F0", RecordData, 0x1000, 0, {}},
      {":01FFFF00AB56", RecordData, 0xFFFF, 1, {0xAB}},
      // Bad records keep what the parse got to.
      {":00000002FE", RecordBad, kUntouchedAddress, 0, {}},
      {":03003000023", RecordBad, 0x0030, 3, {0x02, kUntouchedCell}},
      {":0300300002337A", RecordBad, 0x0030, 3, {0x02, 0x33, 0x7A}},  // no checksum
      {":030030000233XA1E", RecordBad, 0x0030, 3, {0x02, 0x33, kUntouchedCell}},
      {":G3003000", RecordBad, kUntouchedAddress, -1, {}},
      {":03", RecordBad, kUntouchedAddress, 3, {}},  // cut inside the header
      {":", RecordBad, kUntouchedAddress, -1, {}},
  };
  for (const Case& c : cases) {
    // A fresh sentinel buffer for each case, so no case sees fields written by the one before.
    RecordBuffer record = Untouched();
    EXPECT_EQ(ParseHexRecord(record, c.text), c.result) << c.text;
    EXPECT_EQ(record.address, c.address) << c.text;
    EXPECT_EQ(record.byteCount, c.byteCount) << c.text;
    // Only as many cells as the case lists are checked, so an empty list checks none.
    for (size_t i = 0; i < c.cells.size(); ++i) EXPECT_EQ(record.data[i], c.cells[i]) << c.text;
  }
}

// Only spaces are skipped before the colon: an empty or all-blank text gives RecordEmpty, while a
// tab, a newline or a missing colon gives RecordBad. Both are decided before any field is written.
TEST(ParseHexRecord, TextsThatAreNoRecordLeaveTheBufferAlone) {
  const struct {
    const char* text;
    int16_t result;
  } cases[] = {{"", RecordEmpty},    {"    ", RecordEmpty}, {"\t:00000001FF", RecordBad},
               {"hello", RecordBad}, {"\n", RecordBad},     {" 0300300002337A1E", RecordBad}};
  for (const auto& c : cases) {
    RecordBuffer record = Untouched();
    EXPECT_EQ(ParseHexRecord(record, c.text), c.result) << c.text;
    EXPECT_EQ(record.address, kUntouchedAddress) << c.text;
    EXPECT_EQ(record.byteCount, kUntouchedCount) << c.text;
    EXPECT_EQ(record.data[0], kUntouchedCell) << c.text;
  }
}

// The arrays carry bytes behind an embedded NUL. The parse must stop at that NUL, so "3A7A1E"
// cannot finish the half pair and cell 1 keeps its sentinel.
TEST(ParseHexRecord, NeverReadsBeyondTheText) {
  // The text ends in the middle of a pair; the bytes behind its NUL must not count.
  const char text[] =
      ":03003000023\0"
      "3A7A1E";
  RecordBuffer record = Untouched();
  EXPECT_EQ(ParseHexRecord(record, text), RecordBad);
  EXPECT_EQ(record.data[1], kUntouchedCell);

  const char header[] =
      ":0\0"
      "300300002337A1E";
  EXPECT_EQ(ParseHexRecord(record, header), RecordBad);
  // The buffer is reused from the first parse, so -1 shows that the second parse wrote a failed
  // count from the cut pair ":0".
  EXPECT_EQ(record.byteCount, -1);
}

// Each call moves the cursor by two, even past an invalid digit, but never beyond the terminating
// NUL. From offset 4 only "F" is left, so the cursor stops at 5. A call at the end returns -1 and
// leaves the cursor in place.
TEST(ReadHexPair, MovesTwoButStopsAtTheEnd) {
  const char text[] = "7aG1F";
  const char* cursor = text;
  EXPECT_EQ(ReadHexPair(cursor), 0x7A);
  EXPECT_EQ(cursor, text + 2);
  EXPECT_EQ(ReadHexPair(cursor), -1);  // G is no digit; the cursor still moves by two
  EXPECT_EQ(cursor, text + 4);
  EXPECT_EQ(ReadHexPair(cursor), -1);  // F and the end
  EXPECT_EQ(cursor, text + 5);
  EXPECT_EQ(ReadHexPair(cursor), -1);
  EXPECT_EQ(cursor, text + 5);
}

// The characters listed sit just outside the ASCII digit and letter ranges ('/' before '0', ':'
// after '9', '@' before 'A', '`' before 'a'), and include blanks and a newline.
TEST(HexDigitValue, DigitsOfEitherCase) {
  EXPECT_EQ(HexDigitValue('0'), 0);
  EXPECT_EQ(HexDigitValue('9'), 9);
  EXPECT_EQ(HexDigitValue('A'), 10);
  EXPECT_EQ(HexDigitValue('f'), 15);
  for (char c : std::string("gG/:@`x \n")) EXPECT_EQ(HexDigitValue(c), -1) << c;
}

// byteCount is the vector's size, and only that many cells are set here.
RecordBuffer Record(uint16_t address, const std::vector<uint16_t>& bytes) {
  RecordBuffer record;
  record.address = address;
  record.byteCount = static_cast<int16_t>(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) record.data[i] = bytes[i];
  return record;
}

// The checksum is the two's complement of the byte sum. For ":020100001234B7": 02+01+00+00+12+34 =
// 0x49, and 0x100-0x49 = 0xB7.
TEST(FormatDataRecord, Lines) {
  const struct {
    RecordBuffer record;
    const char* line;
  } cases[] = {
      {Record(0x0030, {0x02, 0x33, 0x7A}), ":0300300002337A1E"},
      {Record(0x0100, {0x12, 0x34}), ":020100001234B7"},
      {Record(0x1000, {}), ":00100000F0"},
      {Record(0x1000,
              {0x45, 0x30, 0x12, 0x00, 0x13, 0x00, 0x00, 0x00, 0x10, 0x46, 0x98, 0x8C, 0x00, 0x00}),
       ":0E10000045301200130000001046988C0000CE"},
      {Record(0xFFFF, {0xFF}), ":01FFFF00FF02"},
  };
  for (const auto& c : cases) {
    std::array<char, kRecordLineCapacity> line{};
    FormatDataRecord(c.record, line);
    EXPECT_STREQ(line.data(), c.line);
  }
}

// 255 is the largest count a two-digit field can hold. The line is 1 + 8 + 510 + 2 = 521
// characters, and the test requires this to be kRecordLineCapacity - 1, leaving exactly one place
// for the NUL. The '#' fill would show if no terminator were written.
TEST(FormatDataRecord, TheLongestRecordFillsTheBufferExactlyAndParsesBack) {
  std::vector<uint16_t> bytes(255);
  // i runs only to 254, so i ^ 0x5A stays below 256 while giving varied bytes.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint16_t>(i ^ 0x5A);
  std::array<char, kRecordLineCapacity> line;
  line.fill('#');
  FormatDataRecord(Record(0xABCD, bytes), line);
  EXPECT_EQ(std::string(line.data()).size(), kRecordLineCapacity - 1);

  RecordBuffer parsed;
  ASSERT_EQ(ParseHexRecord(parsed, line.data()), RecordData);
  EXPECT_EQ(parsed.address, 0xABCD);
  ASSERT_EQ(parsed.byteCount, 255);
  unsigned sum = 0;
  for (size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(parsed.data[i], bytes[i]);
  // The checksum makes the sum of all bytes of the line zero.
  const char* cursor = line.data() + 1;
  // ReadHexPair returns -1 at the NUL, which ends the loop. Every pair from the count through the
  // checksum is added.
  for (int16_t pair; (pair = ReadHexPair(cursor)) >= 0;) sum += static_cast<unsigned>(pair);
  EXPECT_EQ(sum & 0xFF, 0u);
}

// The 8-character buffer takes 7 characters plus the NUL, so the line is cut to ":030030" instead
// of overrunning. A byteCount of -1 is written as an empty record: 00+00+30+00 = 0x30, and
// 0x100-0x30 = 0xD0.
TEST(FormatDataRecord, StaysInASmallBufferAndIgnoresACountFromABadParse) {
  std::array<char, 8> small;
  small.fill('#');
  FormatDataRecord(Record(0x0030, {0x02, 0x33, 0x7A}), small);
  EXPECT_STREQ(small.data(), ":030030");

  RecordBuffer bad = Record(0x0030, {});
  bad.byteCount = -1;
  std::array<char, kRecordLineCapacity> line{};
  FormatDataRecord(bad, line);
  EXPECT_STREQ(line.data(), ":00003000D0");
}

// The '#' fill checks that the fixed end text is terminated inside the buffer.
TEST(FormatEndRecord, FixedText) {
  std::array<char, 20> line;
  line.fill('#');
  FormatEndRecord(line);
  EXPECT_STREQ(line.data(), ":00000001FF");
}

}  // namespace
}  // namespace zav
