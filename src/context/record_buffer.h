// The one store of an Intel HEX record: every record the program parses
// lands here and every record it formats is taken from here.
//
// Plain data, owned once by the context (zav.recordBuffer). Whoever parses or
// formats a record changes it; a caller that needs the bytes after a later
// exchange copies them out first. Cells 32 and on double as the working line
// of the disassembler, so a record read from the part for it holds at most
// 32 bytes.
#pragma once

#include <array>
#include <cstdint>

namespace zav {

struct RecordBuffer {
  // The largest record the two-digit count can announce (255) and some room.
  static constexpr int16_t kCells = 260;

  uint16_t address = 0;                 // address of the first data byte
  int16_t byteCount = 0;                // data bytes held; -1 after a bad count field
  std::array<uint16_t, kCells> data{};  // one byte value (0-255) per cell
};

}  // namespace zav
