/*
 * Parses and formats Intel HEX-style text records of the form ":", count, 16-bit address, type,
 * data bytes, checksum, all as hex pairs. ParseHexRecord fills a RecordBuffer and classifies the
 * line, while RecordChecksumMatches separately verifies that all the bytes sum to zero modulo 256.
 * FormatDataRecord writes a record back out with a freshly computed checksum, truncating it to the
 * given buffer.
 */
#include "target/hex_record.h"

#include <algorithm>
#include <cstdio>

namespace zav {

namespace {

constexpr int16_t kMaxFormattedCount = 255;

// Appends the text of `format` at `used`, never beyond `out`; returns the new length.
size_t Append(std::span<char> out, size_t used, const char* format, unsigned value) {
  // One byte is always kept for the terminator; once the buffer is full, further appends do
  // nothing.
  if (used + 1 >= out.size()) return used;
  int n = std::snprintf(out.data() + used, out.size() - used, format, value);
  if (n < 0) return used;
  // snprintf returns the length it would have written, so the result is clamped to the last usable
  // position.
  return std::min(used + static_cast<size_t>(n), out.size() - 1);
}

}  // namespace

int16_t HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<int16_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<int16_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<int16_t>(c - 'a' + 10);
  return -1;
}

// The cursor advances only over characters that are present, so it never passes the terminator;
// either digit being invalid gives -1.
int16_t ReadHexPair(const char*& cursor) {
  int16_t high = -1;
  int16_t low = -1;
  if (*cursor != '\0') {
    high = HexDigitValue(*cursor++);
    if (*cursor != '\0') low = HexDigitValue(*cursor++);
  }
  if (high < 0 || low < 0) return -1;
  return static_cast<int16_t>(high * 16 + low);
}

int16_t ParseHexRecord(RecordBuffer& record, const char* text) {
  while (*text == ' ') ++text;
  // A line that is empty or holds only spaces is RecordEmpty, not RecordBad.
  if (*text == '\0') return RecordEmpty;
  if (*text != ':') return RecordBad;
  const char* cursor = text + 1;
  // All four header pairs are read before any is judged.
  const int16_t count = ReadHexPair(cursor);
  const int16_t high = ReadHexPair(cursor);
  const int16_t low = ReadHexPair(cursor);
  const int16_t type = ReadHexPair(cursor);
  // byteCount is stored even when the header is then rejected.
  record.byteCount = count;
  // Only data (0) and end (1) types are accepted.
  if (count < 0 || high < 0 || low < 0 || type < 0 || type > 1) return RecordBad;
  record.address = static_cast<uint16_t>(high * 256 + low);
  for (int16_t i = 0; i < count; ++i) {
    const int16_t value = ReadHexPair(cursor);
    if (value < 0) return RecordBad;
    record.data[static_cast<size_t>(i)] = static_cast<uint16_t>(value);
  }
  // Only the checksum pair's presence is required; RecordChecksumMatches checks its value.
  if (ReadHexPair(cursor) < 0) return RecordBad;  // present, but not compared
  return type == 1 ? RecordEnd : RecordData;
}

bool RecordChecksumMatches(const char* text) {
  while (*text == ' ') ++text;
  if (*text != ':') return false;
  const char* cursor = text + 1;
  const int16_t count = ReadHexPair(cursor);
  if (count < 0) return false;
  unsigned sum = static_cast<unsigned>(count);
  // The address, the type, the data and the checksum itself.
  for (int16_t i = 0; i < count + 4; ++i) {
    const int16_t value = ReadHexPair(cursor);
    if (value < 0) return false;
    sum += static_cast<unsigned>(value);
  }
  return (sum & 0xFFu) == 0;
}

void FormatDataRecord(const RecordBuffer& record, std::span<char> out) {
  if (out.empty()) return;
  out[0] = '\0';
  const int16_t count =
      (record.byteCount < 0 || record.byteCount > kMaxFormattedCount) ? 0 : record.byteCount;
  // The type byte is always written as 00, so it adds nothing to the sum.
  unsigned sum = (record.address >> 8) + (record.address & 0xFFu) + static_cast<unsigned>(count);
  size_t used = Append(out, 0, ":%02X", static_cast<unsigned>(count));
  used = Append(out, used, "%04X00", record.address);
  for (int16_t i = 0; i < count; ++i) {
    // Only the low 8 bits of each 16-bit cell are written and summed.
    const unsigned cell = record.data[static_cast<size_t>(i)] & 0xFFu;
    sum += cell;
    used = Append(out, used, "%02X", cell);
  }
  // The checksum is the two's complement of the low byte of the sum: a sum of 0x42 gives BE.
  Append(out, used, "%02X", (0u - sum) & 0xFFu);
}

void FormatEndRecord(std::span<char> out) {
  if (out.empty()) return;
  // The end record text is copied, cut short if out is too small.
  std::snprintf(out.data(), out.size(), "%s", kEndRecord);
}

}  // namespace zav
