// VERIFY: each data record of the file is read back from the part with its
// own "D" request and compared byte by byte.
//
// A read-back is tried up to five times while its answer is no valid record.
// When the loader sends a record in shorter lines than the file holds, the
// lines that follow in the same answer complete it. File bytes that could not
// be read back at all are never taken as verified: they get the caution line
// and the command fails. So does a record whose fifth answer was still no
// valid record.
#include <algorithm>
#include <array>
#include <cstdio>

#include "image/hex_record.h"
#include "image/load_verify_commands.h"
#include "image/memory_exchange.h"
#include "platform/file_access.h"
#include "serial/serial_driver.h"
#include "serial/timer_keys.h"
#include "shell/console.h"

namespace zav {

namespace {

// Lines of at most 255 characters; a longer line is read in parts.
constexpr size_t kVerifyLineBuffer = 256;
constexpr int16_t kMaxVerifyBytes = 32;
constexpr int kReadBackAttempts = 5;
constexpr int16_t kPauseEvery = 10;

// The file's record, copied out before the read-back overwrites RecordBuffer.
struct ExpectedRecord {
  uint16_t address = 0;
  int16_t byteCount = 0;
  std::array<uint16_t, RecordBuffer::kCells> values{};
};

struct Verification {
  bool silent = false;
  bool goOn = true;
  bool unverified = false;  // some file bytes could not be read back
  int16_t differences = 0;
};

void WriteCaution(Zav& zav, uint16_t first, uint16_t last) {
  ConsolePrintf(zav, "   <CAUTION: Compares at addresses %4.4XH through %4.4XH are suspect>\n",
                static_cast<unsigned>(first), static_cast<unsigned>(last));
}

// Appends the record lines that follow in the answer while they continue the
// read-back, until it holds `wanted` bytes. Returns true when it read any line.
bool GatherFollowingLines(Zav& zav, int16_t wanted) {
  RecordBuffer& record = zav.recordBuffer;
  bool readAny = false;
  while (record.byteCount < wanted) {
    TargetLine line{};
    RecordBuffer next;
    readAny = true;
    if (ReadRecordLine(zav, line) == 0) break;
    if (ParseHexRecord(next, line.data()) != RecordData || next.byteCount == 0) break;
    if (next.address != static_cast<uint16_t>(record.address + record.byteCount)) break;
    for (int16_t i = 0; i < next.byteCount && record.byteCount < RecordBuffer::kCells; ++i) {
      record.data[static_cast<size_t>(record.byteCount++)] = next.data[static_cast<size_t>(i)];
    }
  }
  return readAny;
}

// One read-back attempt of `count` bytes from `from` into RecordBuffer.
int16_t ReadBackAttempt(Zav& zav, uint16_t from, int16_t count, int16_t wanted) {
  RingReset(zav);
  SendMemoryRequest(zav, from, static_cast<uint16_t>(from + count - 1));
  TargetLine line{};
  ReadRecordLine(zav, line);
  const int16_t result = ParseHexRecord(zav.recordBuffer, line.data());
  if (result == RecordData && GatherFollowingLines(zav, wanted)) return result;
  TargetLine following{};
  ReadTargetLine(zav, following);  // normally the end record after the data
  return result;
}

// Reads the memory of `expected` back into RecordBuffer; returns the last parse result.
int16_t ReadBack(Zav& zav, const ExpectedRecord& expected) {
  uint16_t from = expected.address;
  int16_t count = expected.byteCount;
  int16_t result = RecordBad;
  for (int attempt = 1; attempt <= kReadBackAttempts; ++attempt) {
    result = ReadBackAttempt(zav, from, count, expected.byteCount);
    if (attempt == kReadBackAttempts) {
      const RecordBuffer& record = zav.recordBuffer;
      WriteCaution(zav, record.address,
                   static_cast<uint16_t>(record.address + record.byteCount - 1));
    }
    if (result != RecordBad) break;
    // The next request asks for what the failed parse got to.
    from = zav.recordBuffer.address;
    count = zav.recordBuffer.byteCount;
  }
  return result;
}

// Lists one difference, pausing every tenth; false when the user asked to stop.
bool ReportDifference(Zav& zav, Verification& run, uint16_t address, unsigned expected,
                      unsigned actual) {
  if (run.differences == 0) ConsoleWrite(zav, "Address CmpVal MemVal\n");
  ++run.differences;
  ConsolePrintf(zav, " %4.4XH   %2.2XH    %2.2XH\n", static_cast<unsigned>(address), expected,
                actual);
  if (run.differences % kPauseEvery != 0) return true;
  ConsoleWrite(zav, "Enter Q to Stop\n");
  const uint8_t key = ReadKey(zav);
  return key != 'q' && key != 'Q';
}

// Compares the read-back with the file's bytes. Returns false when a silent
// run must end at once.
bool Compare(Zav& zav, Verification& run, const ExpectedRecord& expected, int16_t result) {
  const RecordBuffer& record = zav.recordBuffer;
  int16_t compared = (result == RecordData || result == RecordBad) ? record.byteCount : 0;
  if (compared > expected.byteCount) compared = expected.byteCount;
  if (compared < 0) compared = 0;
  if (result == RecordBad) {
    // Five answers were no record: the cells beyond what the parse got to still
    // hold the file's own bytes, and a failed count compares nothing at all. The
    // caution line has been written; the differences are still listed.
    run.unverified = true;
    if (run.silent) return false;
  } else if (compared < expected.byteCount) {
    WriteCaution(zav, static_cast<uint16_t>(expected.address + compared),
                 static_cast<uint16_t>(expected.address + expected.byteCount - 1));
    run.unverified = true;
    if (run.silent) return false;
  }
  for (int16_t j = 0; j < compared; ++j) {
    const unsigned want = expected.values[static_cast<size_t>(j)] & 0xFFu;
    const unsigned have = record.data[static_cast<size_t>(j)] & 0xFFu;
    if (want == have) continue;
    if (run.silent) return false;
    const auto address = static_cast<uint16_t>(expected.address + j);
    if (!ReportDifference(zav, run, address, want, have)) {
      run.goOn = false;
      break;
    }
  }
  return true;
}

// Handles one line of the file; false when a silent run found a difference.
bool VerifyLine(Zav& zav, Verification& run, const char* line, int lineNumber) {
  RecordBuffer& record = zav.recordBuffer;
  switch (ParseHexRecord(record, line)) {
    case RecordEnd:
      run.goOn = false;
      return true;
    case RecordBad:
      ConsolePrintf(zav, "Line %d is not an Intel Hex Record.\n", lineNumber);
      return true;
    case RecordEmpty:
      return true;
    default:
      break;
  }
  if (record.byteCount > kMaxVerifyBytes) {
    ConsolePrintf(zav, "   Line %d has more than 32 data bytes.  Unable to process it.\n",
                  lineNumber);
    run.goOn = false;
    return true;
  }
  // A record without bytes has nothing to compare (its request would wrap round all memory).
  if (record.byteCount == 0) return true;
  ExpectedRecord expected;
  expected.address = record.address;
  expected.byteCount = record.byteCount;
  std::copy_n(record.data.begin(), record.byteCount, expected.values.begin());
  return Compare(zav, run, expected, ReadBack(zav, expected));
}

}  // namespace

int16_t VerifyCommand(Zav& zav) {
  Verification run;
  run.silent = zav.args.Arg(0)[0] == 'p';
  UniqueFile file = OpenFileChecked(zav, zav.args.Arg(1), "r");
  if (!file) return 0;
  std::array<char, kVerifyLineBuffer> line{};
  int lineNumber = 0;
  while (run.goOn && ReadTextLine(file.get(), line.data(), line.size())) {
    if (!VerifyLine(zav, run, line.data(), ++lineNumber)) return 0;
  }
  if (std::ferror(file.get())) {
    ConsolePrintf(zav, "   Unable to read file: %s\n", zav.args.Arg(1));
    return 0;
  }
  file.reset();
  if (run.differences > 0 || run.unverified) return 0;
  if (!run.silent) ConsoleWrite(zav, "   No Verification errors");
  return 1;
}

}  // namespace zav
