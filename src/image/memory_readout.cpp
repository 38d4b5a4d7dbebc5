#include "image/memory_readout.h"

#include <cstdio>

#include "context/control_codes.h"
#include "serial/serial_driver.h"
#include "shell/arguments.h"
#include "shell/console.h"
#include "target/hex_record.h"
#include "target/memory_exchange.h"

namespace zav {

namespace {

// The end record with its LF; a record line this short (or shorter) ends the transfer.
constexpr int16_t kLastLineLength = 12;
constexpr int16_t kDisplayGroup = 16;

bool BeginsWithHexDigit(const char* text) {
  return HexDigitValue(text[0]) >= 0;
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

// Steps 4 to 6 of a read-out: the request and the answer, line by line.
void TransferRange(Zav& zav, ReadoutKind kind, const AddressRange& range, ReadoutOutput& output,
                   const RecordLineHandler& unasmLine) {
  RingReset(zav);
  SendMemoryRequest(zav, range.from, RequestEnd(zav, kind, range.to));
  TargetLine line{};
  int16_t lastLength = 77;
  while (lastLength > kLastLineLength && !output.Failed()) {
    lastLength = ReadRecordLine(zav, line);
    if (lastLength == 0) break;
    PortWriteByte(zav, XOFF);  // the loader pauses while the line is handled
    HandleRecordLine(zav, kind, range, line.data(), output, unasmLine);
    PortWriteByte(zav, XON);
  }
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

}  // namespace

AddressRange ParseAddressRange(Zav& zav, int16_t position) {
  AddressRange range{true, 0, zav.target.rangeEnd};
  const char* first = zav.args.Arg(position);
  if (zav.args.count < position || !BeginsWithHexDigit(first)) return range;
  const ParsedNumber from = ParseNumber(zav, first);
  if (!from.ok) return AddressRange{};
  range.from = from.value;
  if (range.from > zav.target.rangeEnd) {
    ConsoleWrite(zav, "   Beginning address is greater than the current range.");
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
    ConsoleWrite(zav, "   Ending address is greater than the current range.");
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
    TransferRange(zav, kind, range, console, unasmLine);
    return 1;
  }
  const std::string name = RedirectionName(zav, redirection);
  UniqueFile file;
  if (!name.empty()) file = OpenFileChecked(zav, name.c_str(), "w");
  if (!file) {
    if (name.empty()) ConsolePrintf(zav, "   Unable to open file: %s\n", name.c_str());
    return 0;
  }
  ReadoutOutput output(zav, file.get(), name);
  TransferRange(zav, kind, range, output, unasmLine);
  const bool written = CloseChecked(zav, std::move(file)) && !output.Failed();
  if (written) return 1;
  ConsolePrintf(zav, "   Unable to write to file: %s\n", name.c_str());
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
