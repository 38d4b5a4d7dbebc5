// UNASM: target memory listed as 8051 assembly language, one instruction per
// line, on the console or into a file (">file").
//
// Principles of operation. The read-out driver asks the loader for the range
// (widened by two bytes, so that an instruction that begins at the to address
// is complete) and hands over the answer record line by record line. Each
// record's bytes are appended to the working line, the cells of the
// RecordBuffer from 32 on, behind the one or two bytes of an instruction that
// the previous record line began but did not finish. Instructions are decoded
// from the start of the working line while all their bytes are there and
// they begin at or before the to address; the bytes of an unfinished one are
// moved to the front of the working line for the next record line. The
// decode address starts at the from address and advances only by decoded
// instructions: the loader's records follow one another without gaps.
#pragma once

#include <cstdint>

#include "context/zav.h"
#include "image/memory_readout.h"

namespace zav {

// One UNASM listing across the record lines of the loader's answer.
struct UnasmListing {
  // False until the first record: the decode address then starts at the from address.
  bool started = false;
  // Address of the next instruction; wider than 16 bits, so an instruction
  // that ends at FFFFh passes the to address instead of wrapping to 0000h.
  uint32_t decodeAddress = 0;
  // Bytes of an unfinished instruction at the start of the working line.
  int16_t carried = 0;
};

// The first cell of the working line in the RecordBuffer.
inline constexpr int16_t kUnasmLineStart = 32;

// Handles one record line of the answer (`line` as received): decodes its
// bytes behind the carried ones and writes each complete instruction that
// begins at or before `range.to` to `output`. The end record and a line that
// is no valid record add no bytes.
void UnasmRecordLine(Zav& zav, UnasmListing& listing, const AddressRange& range, const char* line,
                     ReadoutOutput& output);

// UNASM [from [to]] [>file]: MemoryReadout with ReadoutUnasm; returns its
// result (0 for refused arguments or a file that cannot be opened or
// written, else 1).
int16_t UnasmCommand(Zav& zav);

}  // namespace zav
