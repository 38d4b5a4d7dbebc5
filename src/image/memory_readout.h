// The read-out driver of DUMP, DISPLAY and UNASM.
//
// Principles of operation. The command's arguments are [from [to]] [>file]:
// addresses in positions 1 and 2 (defaults 0 and the range's end), and a
// redirection anywhere. The driver asks the loader for the whole range with
// one "D" request and handles the answer record line by record line as it
// arrives, so a dump of 64 KiB is never held in memory. Around the handling
// of each line it sends XOFF and then XON, so the loader pauses while a line
// is printed (which may itself pause on ctrl-S) or written to a file.
//
// Only true records are handled, in address order: checksum right, at the
// address that comes next. A damaged or missing stretch (a time-out
// included) is asked for again afterwards in pieces of 16 bytes, a few times
// each (see ReadBackLink), and what came behind it is held until then. Retries
// that succeed print nothing; a stretch that stays bad, or a line that went
// dead, ends the read-out with a message saying from which address on it is
// incomplete. Lines not beginning with ":" are skipped. The loader's prompt
// after the end record is left unread; the next exchange empties the ring
// first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "context/zav.h"

namespace zav {

enum ReadoutKind : int16_t {
  ReadoutDump = 1,
  ReadoutDisplay = 2,
  ReadoutUnasm = 3,
};

struct AddressRange {
  bool ok = false;
  uint16_t from = 0;
  uint16_t to = 0;
};

// The from and to addresses of the arguments at `position` and `position`+1
// (always 1). An argument that is absent or does not begin with a hex digit
// leaves its default: from 0, to zav.target.rangeEnd. Not ok after the number
// parser's message, or after "   Beginning address is greater than the
// current range.", "   Beginning address is greater than ending address." or
// "   Ending address is greater than the current range." (the two range
// messages are left out after a failed register read, which has said why the
// range is unknown).
AddressRange ParseAddressRange(Zav& zav, int16_t position);

// The position of the output file name: i when argument i is ">name" (the name
// is that argument from its second character on), i+1 when argument i is a
// lone ">" (the name is the next argument, which may be absent), 0 when no
// argument begins with ">".
int16_t FindRedirection(const Zav& zav);

// Where a read-out's text goes: the file named by ">file" (only there), else
// the console. A failed write to the file is remembered; once it failed,
// nothing more is written.
class ReadoutOutput {
 public:
  // Console output.
  explicit ReadoutOutput(Zav& zav) : zav_(zav) {}
  // Output to an open file; `name` is the name as the user gave it.
  ReadoutOutput(Zav& zav, std::FILE* file, std::string name)
      : zav_(zav), file_(file), name_(std::move(name)) {}

  // DUMP and DISPLAY: `text` as it is (to a file with "%s").
  void Text(const char* text);
  // UNASM: one listing line; to a file with "%s\n", to the console as
  // ConsoleWrite of the line and then of "\n".
  void Line(const char* line);
  // True once a write to the file failed.
  bool Failed() const { return failed_; }
  bool ToFile() const { return file_ != nullptr; }
  const std::string& Name() const { return name_; }

 private:
  void Check(int written);

  Zav& zav_;
  std::FILE* file_ = nullptr;
  std::string name_;
  bool failed_ = false;
};

// Handles one record line of a ReadoutUnasm read-out: `line` is the line as
// received (LF included), `range` the command's from and to addresses.
using RecordLineHandler =
    std::function<void(Zav& zav, const AddressRange& range, char* line, ReadoutOutput& output)>;

// Runs a read-out of `kind`. For ReadoutUnasm, `unasmLine` handles each
// record line and the request is widened by two bytes (capped at rangeEnd)
// so that an instruction that begins at `to` is complete. A file is written
// as "name.partial" and renamed to its name only when the read-out is
// complete, so a failed one leaves the earlier file as it was. Returns 0 when
// an argument was refused, the output file cannot be opened ("   Unable to
// open file: %s\n"), writing it failed ("   Unable to write to file: %s\n",
// the transfer stops there), or the read-out stayed incomplete (after
// "   Read-out incomplete: the bytes from %4.4XH on did not come back
// intact.\n", preceded by "   Prompt not seen.  Connection may have been
// lost.\n" when the line went dead, and followed by "   The partial read-out
// is in %s\n" for a file); else 1.
int16_t MemoryReadout(Zav& zav, ReadoutKind kind, const RecordLineHandler& unasmLine = nullptr);

// DISPLAY's lines for the record `line`: for each group of up to 16 bytes
//   "0100  48 65 6C 6C 6F 2C 20 77 - 6F 72 6C 64 21 0D 0A 00   Hello, world!...\n"
// (address, 8 bytes or blanks, "- ", 8 more, two blanks, the group's bytes as
// characters, 20h-7Eh as themselves and others as "."). Parses the line into
// zav.recordBuffer. Returns 1 with the lines in `lines`, or 0 with `lines`
// empty for a bad record or the end record.
int16_t FormatDisplayLines(Zav& zav, const char* line, std::string& lines);

}  // namespace zav
