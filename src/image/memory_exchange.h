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
// response time-out. Returns 1 when the prompt came back; 0 after
// "   Prompt not seen.  Connection may have been lost.". The loader's answer
// is not examined.
int16_t WriteRecordBuffer(Zav& zav);

// Reads up to 32 bytes of target memory from zav.recordBuffer.address on into
// zav.recordBuffer (the request's end wraps at 16 bits). Only the first
// record line of the answer is used; byteCount says how many bytes came.
// Returns RecordData, RecordEnd (the answer's first record was the end
// record), or RecordBad (a bad record, or a time-out after ReadTargetLine's
// message). The ring is emptied before the request and the rest of the answer
// is consumed up to the prompt.
int16_t ReadBackMemory(Zav& zav);

}  // namespace zav
