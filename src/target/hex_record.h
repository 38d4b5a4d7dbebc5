// The Intel HEX record codec: reading a record line into the RecordBuffer and
// formatting the RecordBuffer as a record line.
//
// Principles of operation. The format is 8-bit Intel HEX with two record
// types: 00 (data) and 01 (end). A line reads
//   :0300300002337A1E
//   count 03, address 0030, type 00, data 02 33 7A, checksum 1E
// where the checksum is the low byte of the negated sum of the count, both
// address bytes, the type and the data.
//
// Reading is lenient: digits of either case, blanks (20h only) before the
// colon, anything after the checksum, and a checksum that is not compared
// (whoever sends a record on formats it afresh). The parser never reads past
// the end of the text. Writing is strict: upper-case digits, type 00, a fresh
// checksum and no line end (the caller adds CR or a newline).
#pragma once

#include <cstdint>
#include <span>

#include "context/record_buffer.h"

namespace zav {

// Results of ParseHexRecord.
enum RecordResult : int16_t {
  RecordBad = 0,
  RecordData = 1,
  RecordEmpty = 2,
  RecordEnd = 3,
};

// Room for the longest record line (255 bytes) and its terminator.
inline constexpr size_t kRecordLineCapacity = 522;

// The end record, fixed.
inline constexpr const char* kEndRecord = ":00000001FF";

// "0"-"9" give 0-9, "A"-"F" and "a"-"f" give 10-15; anything else -1.
int16_t HexDigitValue(char c);

// The byte value of the two characters at `cursor` (16 times the first digit
// plus the second), or -1 when either is no digit. The cursor moves on by two
// characters, but never past the text's terminating NUL: a pair that meets the
// end is invalid and the cursor stops on the NUL.
int16_t ReadHexPair(const char*& cursor);

// Parses the zero-terminated `text` into `record`.
//   RecordEmpty: nothing but blanks; `record` untouched.
//   RecordBad:   no ":" after the blanks (`record` untouched), or a field that
//                is no hex pair or a type above 1. What the parse got to stays:
//                byteCount is stored as soon as it is read (-1 when invalid),
//                address once the four header pairs are valid, and the data
//                cells read so far.
//   RecordData / RecordEnd: type 00 / 01; byteCount, address and the cells set.
int16_t ParseHexRecord(RecordBuffer& record, const char* text);

// True when `text` holds a complete record (as ParseHexRecord reads it)
// whose checksum matches: its count, address, type, data and checksum bytes
// sum to 0 modulo 256. ParseHexRecord itself does not compare the checksum;
// whoever must not take a damaged record asks this as well.
bool RecordChecksumMatches(const char* text);

// Writes the data record for `record` into `out`, zero-terminated. A
// byteCount outside 0-255 is taken as 0. The whole line needs
// kRecordLineCapacity characters; a smaller `out` receives as much as fits.
// Example: address 0100h, bytes 12h 34h -> ":020100001234B7".
void FormatDataRecord(const RecordBuffer& record, std::span<char> out);

// Writes ":00000001FF" into `out` (as much as fits), zero-terminated.
void FormatEndRecord(std::span<char> out);

}  // namespace zav
