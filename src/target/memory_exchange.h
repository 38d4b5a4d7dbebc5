// The three small memory exchanges with the part's loader that the image
// commands, CRC and TIME build on.
//
// Wire examples (host > part, part > host):
//   request:    > "D 100 11F" CR
//               < ":20010000...CS" CR LF ":00000001FF" CR LF ">"
//   write:      > "L" CR ":020100001234B7" CR ":00000001FF" CR
//               < ">"
#pragma once

#include <cstdint>

#include "context/zav.h"
#include "target/loader_exchange.h"

namespace zav {

// Sends the line "D %X %X" (upper-case hex, no leading zeros) with `from` and
// `to`. Reads nothing.
void SendMemoryRequest(Zav& zav, uint16_t from, uint16_t to);

// Reads lines of the part's answer until one begins with ":". Returns the
// characters stored for that line (its LF included), or 0 when a read timed
// out (ReadTargetLine has printed "   Time out delay from Target Device";
// `line` then holds what that read got).
int16_t ReadRecordLine(Zav& zav, TargetLine& line);

// Writes zav.recordBuffer into the part's memory: "L", the data record (sent
// even when byteCount is 0), the end record, then the prompt within the
// response time-out. Returns 1 when the prompt came back clean; 0 after
// "   Prompt not seen.  Connection may have been lost." or, when the loader
// reported the record as not stored, "   The Target Device refused the write.".
int16_t WriteRecordBuffer(Zav& zav);

// Reads up to 32 bytes of target memory from zav.recordBuffer.address on into
// zav.recordBuffer (the request's end wraps at 16 bits). Only the first
// record line of the answer is used; byteCount says how many bytes came.
// Returns RecordData, RecordEnd (the answer's first record was the end
// record), or RecordBad (a bad record, or a time-out after ReadTargetLine's
// message). The ring is emptied before the request and the rest of the answer
// is consumed up to the prompt.
int16_t ReadBackMemory(Zav& zav);

// What one read-back request brought.
struct ReadBackOutcome {
  bool complete = false;  // every byte through `last` came in true records
  // The answer held something only a live loader sends: a record line whose
  // checksum holds (at any address), an error report ("E:", "ERROR"), or a
  // prompt after a line of the answer. Bytes alone do not count: a line at
  // the wrong speed brings bytes too.
  bool answered = false;
  // The answer ended in a prompt (its own, or the one the loader gives after
  // a ctrl-C that cut it short): the loader waits for the next line.
  bool ended = false;
  int16_t gained = 0;  // bytes this request added to `record`
};

// Reads memory back for a comparison, taking only true records. Asks for the
// bytes from `record.address` + `record.byteCount` on through `last`, at
// most `mostBytes` of them (one "D %X %X" after emptying the ring), and
// appends to `record` what the answer's records bring while each continues
// the one before. A record whose checksum fails is passed over and the
// answer read on; a true record at another address than the next one means
// the loader misread the request, and the answer is cut short with ctrl-C
// (see InterruptAnswer), as is one that runs on far beyond what was asked.
// Once every byte asked for came, or the end record, the rest of the answer
// is read only while the line keeps talking (see ReadBackAnswer), so a lost
// prompt costs a few character times, not a time-out. An end record or a
// prompt that an earlier answer sent late is passed over. Prints nothing,
// time-outs included: the caller asks again (see ReadBackLink) and reports
// what stays missing. Call again to ask for what is still missing.
//
// Example: the loader sends 8 bytes a record; "D 100 11F" is answered
//   :08010000...CS  :08010800...CS  :08011000...CS  :08011800...CS  :00000001FF  >
// and all four lines fill the 32 bytes.
ReadBackOutcome ContinueReadBack(Zav& zav, RecordBuffer& record, uint16_t last, uint16_t mostBytes);

}  // namespace zav
