// VERIFY: each data record of the file is read back from the part with its
// own "D" request and compared byte by byte.
//
// Only true records of the answer count: checksum right, at the address that
// comes next. The loader may answer in shorter records than the file holds;
// the lines that follow in the same answer complete the read-back. A request
// whose answer breaks off is made again, quietly, for the bytes still missing
// (see ReadBackLink for how often and in what pieces). File bytes that never
// came back are not compared: they get the caution line and the command
// fails. A line that has gone dead ends the command. A file that gave nothing
// to compare fails too, with a message of its own.
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "image/image_bytes.h"
#include "image/load_verify_commands.h"
#include "platform/file_access.h"
#include "serial/timer_keys.h"
#include "shell/console.h"
#include "shell/progress_meter.h"
#include "target/hex_record.h"
#include "target/read_back_link.h"

namespace zav {

namespace {

// Lines of at most 255 characters; a longer line is read in parts.
constexpr size_t kVerifyLineBuffer = 256;
constexpr int16_t kMaxVerifyBytes = 32;
constexpr int16_t kPauseEvery = 10;
constexpr size_t kConfirmReads = 3;

// The file's record, copied out before the read-back overwrites RecordBuffer.
struct ExpectedRecord {
  uint16_t address = 0;
  int16_t byteCount = 0;
  std::array<uint16_t, RecordBuffer::kCells> values{};
};

struct Verification {
  explicit Verification(Zav& zav) : link(zav) {}
  ReadBackLink link;
  bool silent = false;
  bool goOn = true;
  bool unverified = false;  // some file bytes could not be read back
  int16_t differences = 0;
  int32_t compared = 0;   // bytes read back and compared
  int32_t requested = 0;  // bytes asked for
};

void WriteCaution(Zav& zav, uint16_t first, uint16_t last) {
  ConsolePrintf(zav, "   <CAUTION: Compares at addresses %4.4XH through %4.4XH are suspect>\n",
                static_cast<unsigned>(first), static_cast<unsigned>(last));
}

// Reads the memory of `expected` back into RecordBuffer, from true records
// only (see ReadBackLink). Returns whether all came back; RecordBuffer holds
// those that did, from the start.
bool ReadBack(Zav& zav, ReadBackLink& link, const ExpectedRecord& expected) {
  RecordBuffer& record = zav.recordBuffer;
  record.address = expected.address;
  record.byteCount = 0;
  const auto last = static_cast<uint16_t>(expected.address + expected.byteCount - 1);
  return link.Fill(record, last);
}

// True when byte `i` differs from the file in `read`.
bool Differs(const RecordBuffer& read, const ExpectedRecord& expected, int16_t i) {
  return i < read.byteCount && i < expected.byteCount &&
         (read.data[size_t(i)] & 0xFF) != (expected.values[size_t(i)] & 0xFF);
}

// The value two of `reads` agree on for byte `i`, or -1.
int AgreedValue(const std::vector<RecordBuffer>& reads, int16_t i) {
  for (size_t a = 0; a < reads.size(); ++a)
    for (size_t b = a + 1; b < reads.size(); ++b)
      if (i < reads[a].byteCount && i < reads[b].byteCount &&
          (reads[a].data[size_t(i)] & 0xFF) == (reads[b].data[size_t(i)] & 0xFF))
        return reads[a].data[size_t(i)] & 0xFF;
  return -1;
}

// A record whose checksum holds can still be damaged (two changes that cancel
// out in the sum): a byte that differs from the file is read again, up to
// three reads, and keeps a value two reads agree on; without agreement it
// counts as the file's when one read gave the file's value.
void ConfirmDifferences(Zav& zav, ReadBackLink& link, const ExpectedRecord& expected) {
  std::vector<RecordBuffer> reads{zav.recordBuffer};
  auto settled = [&] {
    for (int16_t i = 0; i < reads[0].byteCount; ++i)
      if (Differs(reads[0], expected, i) && AgreedValue(reads, i) < 0) return false;
    return true;
  };
  while (reads.size() < kConfirmReads && !settled()) {
    ReadBack(zav, link, expected);
    reads.push_back(zav.recordBuffer);
  }
  RecordBuffer& record = zav.recordBuffer;
  record = reads[0];
  for (int16_t i = 0; i < record.byteCount; ++i) {
    if (!Differs(record, expected, i)) continue;
    const int agreed = AgreedValue(reads, i);
    bool anyRight = false;
    for (const RecordBuffer& read : reads)
      anyRight = anyRight || (i < read.byteCount && !Differs(read, expected, i));
    if (agreed >= 0) {
      record.data[size_t(i)] = static_cast<uint16_t>(agreed);
    } else if (anyRight) {
      record.data[size_t(i)] = expected.values[size_t(i)];
    }
  }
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

// Compares the bytes read back with the file's. Bytes that never came back
// in a true record are named in the caution line and fail the run; they are
// not compared. Returns false when a silent run must end at once.
bool Compare(Zav& zav, Verification& run, const ExpectedRecord& expected) {
  const RecordBuffer& record = zav.recordBuffer;
  const int16_t compared = std::min(record.byteCount, expected.byteCount);
  run.compared += compared;
  if (compared < expected.byteCount) {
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
  ReadBack(zav, run.link, expected);
  ConfirmDifferences(zav, run.link, expected);
  run.requested += expected.byteCount;
  return Compare(zav, run, expected);
}

}  // namespace

int16_t VerifyCommand(Zav& zav) {
  Verification run(zav);
  run.silent = zav.args.Arg(0)[0] == 'p';
  UniqueFile file = OpenFileChecked(zav, zav.args.Arg(1), "r");
  if (!file) return 0;
  ProgressMeter progress(zav, "Verifying", CountImageBytes(file.get()));
  std::array<char, kVerifyLineBuffer> line{};
  int lineNumber = 0;
  while (run.goOn && ReadTextLine(file.get(), line.data(), line.size())) {
    const int32_t before = run.requested;
    if (!VerifyLine(zav, run, line.data(), ++lineNumber)) return 0;
    progress.Advance(static_cast<uint32_t>(run.requested - before));
    if (run.link.Dead()) {
      ReadBackLink::ReportDead(zav);
      return 0;
    }
  }
  if (std::ferror(file.get())) {
    ConsolePrintf(zav, "   Unable to read file: %s\n", zav.args.Arg(1));
    return 0;
  }
  file.reset();
  if (run.differences > 0 || run.unverified) return 0;
  // A file that gave nothing to compare has not shown the part to be right.
  if (run.compared == 0) {
    ConsolePrintf(zav, "   Nothing verified: no data records in %s\n", zav.args.Arg(1));
    return 0;
  }
  if (!run.silent) ConsoleWrite(zav, "   No Verification errors");
  return 1;
}

}  // namespace zav
