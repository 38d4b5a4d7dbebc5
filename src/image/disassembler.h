// Decoding one 8051 instruction into a listing line.
//
// Principles of operation. The opcode's row of OpcodeTable gives the
// mnemonic and the operand kinds. The line start is formatted first; each
// operand kind then appends its text and, when it takes instruction bytes,
// takes the next bytes not yet taken and writes their hex digits into the
// columns of those bytes. So the bytes in columns 6-11 always stand in memory
// order, whatever order the operands are written in.
//
// A listing line (no line end of its own):
//   0000  30E705  JNB   ACC.7,00008H
//   ^addr ^bytes  ^mnemonic padded to six, operands from column 20
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zav {

// Room for the longest instruction line and its terminating NUL.
inline constexpr size_t kInstructionLineSize = 48;
using InstructionLine = std::array<char, kInstructionLineSize>;

// "0", two upper-case hex digits and "H": 000H to 0FFH.
using Hex8Text = std::array<char, 5>;
// "0", four upper-case hex digits and "H": 00000H to 0FFFFH.
using Hex16Text = std::array<char, 7>;

void FormatHex8(uint8_t value, Hex8Text& text);
void FormatHex16(uint16_t value, Hex16Text& text);

// Decodes the instruction at `address` whose opcode is cells[0]; cells[1]
// and cells[2] are the bytes after it, which need not belong to it (only the
// low 8 bits of each cell count). Writes the instruction line, NUL-terminated,
// into `line` and returns the instruction's length, 1 to 3. Addresses
// computed from the instruction wrap at 16 bits.
int16_t DisassembleInstruction(uint16_t address, std::span<const uint16_t, 3> cells,
                               InstructionLine& line);

}  // namespace zav
