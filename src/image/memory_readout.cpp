#include "image/memory_readout.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "context/control_codes.h"
#include "platform/file_access.h"
#include "serial/serial_driver.h"
#include "shell/arguments.h"
#include "shell/console.h"
#include "shell/progress_meter.h"
#include "target/hex_record.h"
#include "target/memory_exchange.h"
#include "target/read_back_link.h"
#include "target/register_model.h"

namespace zav {

namespace {

constexpr int16_t kDisplayGroup = 16;

bool BeginsWithHexDigit(const char* text) {
  return HexDigitValue(text[0]) >= 0;
}

// An address beyond the range is refused with `message`, unless the range is
// unknown: a failed register read has said so already, and the range end it
// left is an earlier one.
void ReportBeyondRange(Zav& zav, const char* message) {
  if (!RegisterReadFailed(zav.target)) ConsoleWrite(zav, message);
}

// The end of the "D" request: UNASM asks for two more bytes, so that an
// instruction that begins at `to` is complete, but never beyond the range.
uint16_t RequestEnd(const Zav& zav, ReadoutKind kind, uint16_t to) {
  if (kind != ReadoutUnasm) return to;
  const int rangeEnd = zav.target.rangeEnd;
  return (rangeEnd - 2 > to) ? static_cast<uint16_t>(to + 2) : zav.target.rangeEnd;
}

// The file name that FindRedirection points at ("" when none follows a lone ">").
std::string RedirectionName(const Zav& zav, int16_t position) {
  if (position <= 0 || position > zav.args.count) return "";
  const char* argument = zav.args.Arg(position);
  if (argument[0] == '>') return argument + 1;
  return argument;
}

// Appends one DISPLAY line: the group of `n` bytes at cell `offset`.
void AppendDisplayLine(const RecordBuffer& record, int16_t offset, int16_t n, std::string& lines) {
  char piece[8];
  std::snprintf(piece, sizeof piece, "%04X  ",
                static_cast<unsigned>(static_cast<uint16_t>(record.address + offset)));
  lines += piece;
  for (int16_t position = 0; position < kDisplayGroup; ++position) {
    if (position == 8) lines += "- ";
    if (position < n) {
      std::snprintf(piece, sizeof piece, "%02X ",
                    record.data[static_cast<size_t>(offset + position)] & 0xFFu);
      lines += piece;
    } else {
      lines += "   ";
    }
  }
  lines += "  ";
  for (int16_t position = 0; position < n; ++position) {
    const unsigned byte = record.data[static_cast<size_t>(offset + position)] & 0xFFu;
    lines += (byte >= 0x20 && byte <= 0x7E) ? static_cast<char>(byte) : '.';
  }
  lines += '\n';
}

// Handles one record line of the answer by kind.
void HandleRecordLine(Zav& zav, ReadoutKind kind, const AddressRange& range, char* line,
                      ReadoutOutput& output, const RecordLineHandler& unasmLine) {
  switch (kind) {
    case ReadoutDump:
      output.Text(line);
      break;
    case ReadoutDisplay: {
      std::string lines;
      if (FormatDisplayLines(zav, line, lines)) output.Text(lines.c_str());
      break;
    }
    case ReadoutUnasm:
      if (unasmLine) unasmLine(zav, range, line, output);
      break;
  }
}

// A stretch is asked for again in pieces this small, each as often as
// ReadBackLink finds worth it.
constexpr uint32_t kStretchPiece = 16;
// Reads of one piece after which it is given up when no two agreed.
constexpr size_t kConfirmReads = 4;

// Where the request is: `next` is the address the next handled record must
// begin at, `end` the request's last address + 1. Once a record came damaged
// or out of place, the true records after it are held until the hole before
// them has been read again.
struct ReadoutStream {
  uint32_t next = 0;
  uint32_t end = 0;
  bool holed = false;
  bool recordSeen = false;  // a record line of this answer came
  bool promptSeen = false;  // the answer ended in its prompt
  bool timedOut = false;
  struct Held {
    uint32_t address;
    uint32_t count;
    std::string line;
  };
  std::vector<Held> held;
};

struct ReadoutJob {
  Zav& zav;
  ReadoutKind kind;
  const AddressRange& range;
  ReadoutOutput& output;
  const RecordLineHandler& unasmLine;
  ReadBackLink link{zav};
  ProgressMeter progress{zav, "Reading",
                         static_cast<uint32_t>(RequestEnd(zav, kind, range.to)) + 1 -
                             static_cast<uint32_t>(range.from)};

  void Handle(char* line) { HandleRecordLine(zav, kind, range, line, output, unasmLine); }
};

// Handles a line with the loader paused: it would go on sending while the
// line is printed (which may itself pause on ctrl-S) or written.
void HandlePaused(ReadoutJob& job, char* line) {
  PortWriteByte(job.zav, XOFF);
  job.Handle(line);
  PortWriteByte(job.zav, XON);
}

// The loader writes its records in upper case: a lower-case digit was
// changed on the line, and other changes may hide in a checksum that holds.
bool HasLowerCaseDigit(const char* line) {
  for (const char* c = line; *c != '\0'; ++c) {
    if (*c >= 'a' && *c <= 'f') return true;
  }
  return false;
}

// Takes one record line of the answer: handled at once when it is the true
// record due next, held when it is a true record further on or one that shows
// a change (it is then read again before it is handled), else noted as a
// hole. True at a true end record: the answer is over. An end record before
// any record line was left over from an earlier answer.
bool TakeAnswerLine(ReadoutJob& job, ReadoutStream& stream, char* line) {
  RecordBuffer record;
  const int16_t kind =
      RecordChecksumMatches(line) ? ParseHexRecord(record, line) : int16_t{RecordBad};
  if (kind == RecordEnd) {
    if (!stream.recordSeen) return false;
    if (!stream.holed && stream.next == stream.end) {
      HandlePaused(job, line);
      stream.next = stream.end + 1;  // the end record is in too
    }
    return true;
  }
  stream.recordSeen = true;
  if (kind != RecordData || record.byteCount <= 0) {
    stream.holed = true;
    return false;
  }
  const uint32_t address = record.address;
  const auto count = static_cast<uint32_t>(record.byteCount);
  // A line end lost on the line can glue the next record on behind this one:
  // only the checked record is kept.
  const size_t recordEnd = 11 + 2 * static_cast<size_t>(count);
  line[recordEnd] = '\n';
  line[recordEnd + 1] = '\0';
  if (address >= stream.next) job.progress.Advance(count);
  if (!stream.holed && address == stream.next && !HasLowerCaseDigit(line)) {
    HandlePaused(job, line);
    stream.next += count;
  } else if (address >= stream.next) {
    stream.holed = true;
    stream.held.push_back({address, count, line});
  }
  return false;
}

// The request and its answer, line by line, up to its end record or prompt
// (the end record is handled as well when nothing was missing). Stops early
// when the write failed. A prompt before any line of the answer was left over
// from an earlier one. A time-out may mean a lost XON left the loader paused:
// it is sent XON once and the answer read on; a second time-out in a row ends
// it.
void ReadAnswer(ReadoutJob& job, ReadoutStream& stream) {
  RingReset(job.zav);
  SendMemoryRequest(job.zav, static_cast<uint16_t>(stream.next),
                    static_cast<uint16_t>(stream.end - 1));
  TargetLine line{};
  bool resumed = false;
  bool answerBegun = false;
  while (!job.output.Failed()) {
    const int16_t length = ReadTargetLineOrPrompt(job.zav, line);
    if (length == 0) {
      stream.timedOut = resumed;
      if (resumed) return;
      PortWriteByte(job.zav, XON);
      resumed = true;
      continue;
    }
    resumed = false;
    if (length == kPromptInsteadOfLine) {
      stream.promptSeen = answerBegun;
      if (answerBegun) return;
      continue;
    }
    answerBegun = true;
    if (line[0] == ':' && TakeAnswerLine(job, stream, line.data())) return;
  }
}

// True when `a` and `b` hold the same bytes.
bool SameBytes(const RecordBuffer& a, const RecordBuffer& b) {
  return a.byteCount == b.byteCount &&
         std::equal(a.data.begin(), a.data.begin() + a.byteCount, b.data.begin(),
                    [](uint16_t x, uint16_t y) { return (x & 0xFF) == (y & 0xFF); });
}

// Reads the bytes of `piece` (its address, through `last`) until two reads
// agree on all of them, at most kConfirmReads reads counting `earlier` (a read
// already made, or none). A record whose checksum holds can still be damaged
// on a noisy line (two changes that cancel in the sum), and two reads damaged
// alike are not to be expected. True with the agreed bytes in `piece`.
bool ReadConfirmed(ReadoutJob& job, RecordBuffer& piece, uint16_t last,
                   const RecordBuffer* earlier) {
  std::vector<RecordBuffer> reads;
  if (earlier != nullptr) reads.push_back(*earlier);
  while (reads.size() < kConfirmReads && !job.output.Failed()) {
    RecordBuffer read;
    read.address = piece.address;
    read.byteCount = 0;
    if (!job.link.Fill(read, last)) return false;
    for (const RecordBuffer& other : reads) {
      if (!SameBytes(other, read)) continue;
      piece = read;
      return true;
    }
    reads.push_back(read);
  }
  return false;
}

// Handles `piece` as one record line of its own.
void HandlePiece(ReadoutJob& job, const RecordBuffer& piece) {
  std::array<char, kRecordLineCapacity + 1> text{};
  FormatDataRecord(piece, text);
  std::strcat(text.data(), "\n");
  job.Handle(text.data());
}

// Reads the bytes from `from` up to `to` (exclusive) again, in pieces, each
// confirmed by a second read, and handles each piece as one record. Returns
// the address of the first byte that did not come back intact, or `to` when
// all did.
uint32_t ReadAgain(ReadoutJob& job, uint32_t from, uint32_t to) {
  for (uint32_t address = from; address < to && !job.output.Failed();) {
    RecordBuffer piece;
    piece.address = static_cast<uint16_t>(address);
    const auto last = static_cast<uint16_t>(std::min(address + kStretchPiece, to) - 1);
    if (!ReadConfirmed(job, piece, last, nullptr)) return address;
    HandlePiece(job, piece);
    job.progress.Advance(static_cast<uint32_t>(piece.byteCount));
    address += static_cast<uint32_t>(piece.byteCount);
  }
  return to;
}

// Handles a record held from a noisy answer once a fresh read agrees with it
// (or two fresh reads agree with each other). False when none did.
bool HandleHeld(ReadoutJob& job, ReadoutStream::Held& held) {
  RecordBuffer first;
  ParseHexRecord(first, held.line.c_str());
  RecordBuffer piece = first;
  if (!ReadConfirmed(job, piece, static_cast<uint16_t>(held.address + held.count - 1), &first))
    return false;
  if (SameBytes(piece, first)) {
    job.Handle(held.line.data());
  } else {
    HandlePiece(job, piece);
  }
  return true;
}

// Fills the holes of the answer from fresh requests and handles the held
// records in order, then the end record. An answer with holes came over a
// noisy line, so what it brought is only handled once confirmed. Returns the
// first address that stayed bad, or the request's end when all came.
uint32_t FillHoles(ReadoutJob& job, ReadoutStream& stream) {
  uint32_t cursor = stream.next;
  for (ReadoutStream::Held& held : stream.held) {
    if (held.address < cursor) continue;  // already read again
    if (held.address > cursor) {
      const uint32_t reached = ReadAgain(job, cursor, held.address);
      if (reached != held.address) return reached;
    }
    if (job.output.Failed() || !HandleHeld(job, held)) return held.address;
    cursor = held.address + held.count;
  }
  const uint32_t reached = ReadAgain(job, cursor, stream.end);
  if (reached != stream.end || job.output.Failed()) return reached;
  std::array<char, kRecordLineCapacity + 1> text{};
  FormatEndRecord(text);
  std::strcat(text.data(), "\n");
  job.Handle(text.data());
  return stream.end;
}

// Steps 4 to 6 of a read-out. Only true records are handled, in order: a
// damaged or missing stretch, or the rest after a time-out, is asked for
// again, quietly. Returns false, after saying from where on the read-out is
// incomplete, when a stretch stayed bad or the line went dead.
bool TransferRange(Zav& zav, ReadoutKind kind, const AddressRange& range, ReadoutOutput& output,
                   const RecordLineHandler& unasmLine) {
  ReadoutJob job{zav, kind, range, output, unasmLine};
  ReadoutStream stream;
  stream.next = range.from;
  stream.end = static_cast<uint32_t>(RequestEnd(zav, kind, range.to)) + 1;
  ReadAnswer(job, stream);
  if (output.Failed()) return true;  // the caller reports the failed write
  uint32_t reached = stream.next;
  if (stream.next <= stream.end) {
    // What the loader still sends of the answer would be taken for the
    // answers to the requests for the holes.
    if (!stream.promptSeen) job.link.Recover(stream.timedOut);
    reached = FillHoles(job, stream);
  }
  if (output.Failed() || reached >= stream.end) return true;
  if (job.link.Dead()) {
    ReadBackLink::ReportDead(zav);
    ConsoleWrite(zav, "\n");
  }
  ConsolePrintf(zav, "   Read-out incomplete: the bytes from %4.4XH on did not come back intact.\n",
                static_cast<unsigned>(std::min(reached, stream.end - 1)));
  return false;
}

// Closes the read-out's file; false when the data did not all reach it.
bool CloseChecked(Zav& zav, UniqueFile file) {
  bool ok = std::fflush(file.get()) == 0 && !std::ferror(file.get());
  ok = (std::fclose(file.release()) == 0) && ok;
  if (zav.shell.criticalError == 1) {
    zav.shell.criticalError = 0;
    ok = false;
  }
  return ok;
}

// Opens `writing` for the read-out to `name`; none after "   Unable to open
// file: %s\n" with the name as the user gave it.
UniqueFile OpenReadoutFile(Zav& zav, const std::string& name, const std::string& writing) {
  FileOpenStatus status;
  UniqueFile file;
  if (!name.empty()) file.reset(zav.host.OpenFile(writing.c_str(), "w", status));
  if (!file || status.critical || zav.shell.criticalError == 1) {
    ConsolePrintf(zav, "   Unable to open file: %s\n", name.c_str());
    zav.shell.criticalError = 0;
    return UniqueFile{};
  }
  return file;
}

}  // namespace

AddressRange ParseAddressRange(Zav& zav, int16_t position) {
  AddressRange range{true, 0, zav.target.rangeEnd};
  const char* first = zav.args.Arg(position);
  if (zav.args.count < position || !BeginsWithHexDigit(first)) return range;
  const ParsedNumber from = ParseNumber(zav, first);
  if (!from.ok) return AddressRange{};
  range.from = from.value;
  if (range.from > zav.target.rangeEnd) {
    ReportBeyondRange(zav, "   Beginning address is greater than the current range.");
    return AddressRange{};
  }
  const char* second = zav.args.Arg(position + 1);
  if (zav.args.count < position + 1 || !BeginsWithHexDigit(second)) return range;
  const ParsedNumber to = ParseNumber(zav, second);
  if (!to.ok) return AddressRange{};
  range.to = to.value;
  if (range.from > range.to) {
    ConsoleWrite(zav, "   Beginning address is greater than ending address.");
    return AddressRange{};
  }
  if (range.to > zav.target.rangeEnd) {
    ReportBeyondRange(zav, "   Ending address is greater than the current range.");
    return AddressRange{};
  }
  return range;
}

int16_t FindRedirection(const Zav& zav) {
  for (int16_t i = 1; i <= zav.args.count; ++i) {
    const char* argument = zav.args.Arg(i);
    if (argument[0] != '>') continue;
    return argument[1] != '\0' ? i : static_cast<int16_t>(i + 1);
  }
  return 0;
}

void ReadoutOutput::Check(int written) {
  if (written < 0 || std::ferror(file_)) failed_ = true;
}

void ReadoutOutput::Text(const char* text) {
  if (!file_) {
    ConsoleWrite(zav_, text);
    return;
  }
  if (!failed_) Check(std::fprintf(file_, "%s", text));
}

void ReadoutOutput::Line(const char* line) {
  if (!file_) {
    ConsoleWrite(zav_, line);
    ConsoleWrite(zav_, "\n");
    return;
  }
  if (!failed_) Check(std::fprintf(file_, "%s\n", line));
}

int16_t MemoryReadout(Zav& zav, ReadoutKind kind, const RecordLineHandler& unasmLine) {
  const AddressRange range = ParseAddressRange(zav, 1);
  if (!range.ok) return 0;
  const int16_t redirection = FindRedirection(zav);
  if (redirection == 0) {
    ReadoutOutput console(zav);
    return TransferRange(zav, kind, range, console, unasmLine) ? 1 : 0;
  }
  const std::string name = RedirectionName(zav, redirection);
  // A file is written beside the named one and takes its place only when the
  // read-out is complete, so a failed one never leaves a damaged file under
  // that name nor loses the earlier one. A device is written in place.
  const bool replace = !name.empty() && IsReplaceableFile(name);
  const std::string writing = replace ? name + ".partial" : name;
  UniqueFile file = OpenReadoutFile(zav, name, writing);
  if (!file) return 0;
  ReadoutOutput output(zav, file.get(), name);
  bool complete = false;
  try {
    complete = TransferRange(zav, kind, range, output, unasmLine);
  } catch (const CtrlBreak&) {
    // What was read before the break is kept, and the user told where.
    file.reset();
    if (replace) ConsolePrintf(zav, "   The partial read-out is in %s\n", writing.c_str());
    throw;
  }
  const bool written = CloseChecked(zav, std::move(file)) && !output.Failed();
  if (!written) ConsolePrintf(zav, "   Unable to write to file: %s\n", writing.c_str());
  if (written && complete && (!replace || ReplaceFile(writing, name))) return 1;
  if (written && complete) ConsolePrintf(zav, "   Unable to write to file: %s\n", name.c_str());
  if (replace) ConsolePrintf(zav, "   The partial read-out is in %s\n", writing.c_str());
  return 0;
}

int16_t FormatDisplayLines(Zav& zav, const char* line, std::string& lines) {
  lines.clear();
  RecordBuffer& record = zav.recordBuffer;
  const int16_t result = ParseHexRecord(record, line);
  if (result != RecordData) return 0;
  for (int16_t offset = 0; offset < record.byteCount; offset += kDisplayGroup) {
    const int16_t left = static_cast<int16_t>(record.byteCount - offset);
    AppendDisplayLine(record, offset, left < kDisplayGroup ? left : kDisplayGroup, lines);
  }
  return 1;
}

}  // namespace zav
