// EDIT works on RecordBuffer: it fills it with the bytes to write, or reads 32
// bytes back into it and lets the user confirm or change them one by one,
// then writes the confirmed ones back as one record.
#include "image/edit_command.h"

#include <cstdio>
#include <cstring>

#include "shell/arguments.h"
#include "shell/console.h"
#include "target/hex_record.h"
#include "target/memory_exchange.h"

namespace zav {

namespace {

// The interactive answer: 199 characters at most; a longer one is cut.
constexpr size_t kAnswerBuffer = 200;

bool AtRangeEnd(const Zav& zav) {
  return zav.editAddress + zav.recordBuffer.byteCount >= zav.target.rangeEnd;
}

// The form with data bytes on the command line.
int16_t EditFromArguments(Zav& zav) {
  RecordBuffer& record = zav.recordBuffer;
  record.byteCount = 0;
  for (int16_t i = 2; i <= zav.args.count && record.byteCount < RecordBuffer::kCells; ++i) {
    const ParsedNumber number = ParseNumber(zav, zav.args.Arg(i));
    if (!number.ok) break;
    if (AtRangeEnd(zav)) {
      ConsoleWrite(zav, "   Edit address is at the current range.");
      break;
    }
    record.data[static_cast<size_t>(record.byteCount++)] = number.value & 0xFFu;
  }
  record.address = zav.editAddress;
  if (record.byteCount > 0) {
    if (!WriteRecordBuffer(zav)) return 0;
    ConsolePrintf(zav, "   %d bytes modified.", record.byteCount);
  }
  zav.editAddress = static_cast<uint16_t>(zav.editAddress + record.byteCount);
  return 1;
}

// Asks for the byte at position `i` of the read-back. Returns false when the
// edit is done; true when the position is confirmed (its cell may be changed).
bool ConfirmByte(Zav& zav, int16_t i) {
  RecordBuffer& record = zav.recordBuffer;
  char prompt[24];
  std::snprintf(prompt, sizeof prompt,
                "   %04X  %02X:", static_cast<unsigned>(static_cast<uint16_t>(zav.editAddress + i)),
                record.data[static_cast<size_t>(i)] & 0xFFu);
  char answer[kAnswerBuffer];
  if (!ReadAnswer(zav, prompt, answer, kAnswerBuffer)) return false;
  Tokenize(zav, answer);
  if (zav.args.count < 0) return true;  // Enter: the byte stays as it is
  const char* token = zav.args.Arg(0);
  if (HexDigitValue(token[0]) < 0) return false;
  const ParsedNumber number = ParseNumber(zav, token);
  if (!number.ok) return false;
  record.data[static_cast<size_t>(record.byteCount)] = number.value & 0xFFu;
  return true;
}

// One round: read back from editAddress, ask for each byte, write back what
// was confirmed. Returns -1 when the read-back failed, -2 when the write-back
// failed (its message is out), 1 when the edit is done, 0 to go on.
int16_t EditRound(Zav& zav) {
  RecordBuffer& record = zav.recordBuffer;
  record.address = zav.editAddress;
  // A read-back without bytes would ask for the same address for ever.
  if (ReadBackMemory(zav) == RecordBad || record.byteCount <= 0) return -1;
  const int16_t n = record.byteCount;
  record.byteCount = 0;
  bool done = false;
  for (int16_t i = 0; i < n && !done; ++i) {
    done = !ConfirmByte(zav, i);
    if (done) break;
    ++record.byteCount;
    if (AtRangeEnd(zav)) {
      ConsoleWrite(zav, "   Edit address is at the current range.");
      done = true;
    }
  }
  record.address = zav.editAddress;
  if (!WriteRecordBuffer(zav)) return -2;
  zav.editAddress = static_cast<uint16_t>(zav.editAddress + record.byteCount);
  return done ? 1 : 0;
}

int16_t EditInteractively(Zav& zav) {
  if (zav.shell.scriptRunning == 1) {
    ConsoleWrite(zav, "   Unable to do an interactive edit in a script.");
    return 0;
  }
  ConsoleWrite(zav, "   CR to leave unchanged; NUMBER to change; Other to exit.\n");
  for (;;) {
    const int16_t round = EditRound(zav);
    if (round == -2) return 0;
    if (round < 0) {
      ConsoleWrite(zav, "\n Unable to get memory data ");
      return 0;
    }
    if (round > 0) return 1;
  }
}

}  // namespace

int16_t EditCommand(Zav& zav) {
  if (zav.args.count >= 1) {
    const ParsedNumber number = ParseNumber(zav, zav.args.Arg(1));
    if (!number.ok) return 0;
    zav.editAddress = number.value;
  }
  if (zav.editAddress >= zav.target.rangeEnd) {
    ConsoleWrite(zav, "   Edit address is at or beyond current range.");
    return 0;
  }
  if (zav.args.count >= 2) return EditFromArguments(zav);
  return EditInteractively(zav);
}

}  // namespace zav
