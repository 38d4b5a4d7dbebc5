// The 8051 instruction set and the target family's register names, as data.
//
// Principles of operation. An opcode selects one of 128 rows of
// `OpcodeTable`: its high nibble times 8 plus its class. The class is the low
// nibble for 0 to 5, 6 for the @Ri forms (low nibbles 6 and 7) and 7 for the
// Rn forms (8 to F); the register number is taken from the opcode itself when
// the operand is formatted. A row names a mnemonic of `MnemonicList` and up to
// three operand kinds in the order they are written (destination first).
//
// `SfrTable` lists the special function registers in search order: the 13
// bit-addressable registers first (with the names of their bits), then the
// others. A direct address is looked up in all 39 entries, the byte of a bit
// address only in the first 13. Those look-ups are done once, when the
// program is compiled: `DirectNames` and `BitNames` hold the text of every
// direct and bit address, ready to be copied into a line.
#pragma once

#include <array>
#include <cstdint>

namespace zav {

// How an operand is written and how many instruction bytes it takes.
enum OperandKind : uint8_t {
  OPERAND_NONE = 0,            // ends a row's operand list
  OPERAND_AT_A_DPTR = 1,       // "@A+DPTR"
  OPERAND_AT_A_PC = 2,         // "@A+PC"
  OPERAND_AT_DPTR = 3,         // "@DPTR"
  OPERAND_A = 6,               // "A"
  OPERAND_AB = 7,              // "AB"
  OPERAND_C = 8,               // "C"
  OPERAND_DPTR = 9,            // "DPTR"
  OPERAND_AT_RI = 20,          // "@R0"/"@R1": bit 0 of the opcode
  OPERAND_RN = 21,             // "R0" to "R7": bits 2-0 of the opcode
  OPERAND_REL = 22,            // one byte: signed offset from the next instruction
  OPERAND_ADDR11 = 23,         // one byte plus opcode bits 7-5, in the current 2K page
  OPERAND_ADDR16 = 24,         // two bytes, high byte first
  OPERAND_DATA = 25,           // one byte: "#" and the value
  OPERAND_DATA16 = 26,         // two bytes: "#" and the value, high byte first
  OPERAND_DIRECT = 27,         // one byte: register name or "(nnH)"
  OPERAND_NOT_BIT = 28,        // one byte: "/" and the bit text
  OPERAND_BIT = 29,            // one byte: bit name, "REG.n" or the bit address
  OPERAND_DIRECT_DIRECT = 30,  // two bytes: source first in memory, written last
};

// Indices into MnemonicList, in its order.
enum Mnemonic : uint8_t {
  MN_DB_A5,
  MN_ACALL,
  MN_ADD,
  MN_ADDC,
  MN_AJMP,
  MN_ANL,
  MN_CJNE,
  MN_CLR,
  MN_CPL,
  MN_DA,
  MN_DEC,
  MN_DIV,
  MN_DJNZ,
  MN_INC,
  MN_JB,
  MN_JBC,
  MN_JC,
  MN_JMP,
  MN_JNB,
  MN_JNC,
  MN_JNZ,
  MN_JZ,
  MN_LCALL,
  MN_LJMP,
  MN_MOV,
  MN_MOVC,
  MN_MOVX,
  MN_MUL,
  MN_NOP,
  MN_ORL,
  MN_POP,
  MN_PUSH,
  MN_RET,
  MN_RETI,
  MN_RL,
  MN_RLC,
  MN_RR,
  MN_RRC,
  MN_SETB,
  MN_SJMP,
  MN_SUBB,
  MN_SWAP,
  MN_XCH,
  MN_XCHD,
  MN_XRL,
  MN_COUNT
};

// One row: a mnemonic index and up to three operand kinds (OPERAND_NONE ends).
struct OpcodeRow {
  uint8_t mnemonic;
  std::array<uint8_t, 3> operands;
};

// A special function register: its direct address, its name and, for the
// bit-addressable ones, the names of bits 0 to 7 (nullptr: no name of its own).
struct SfrEntry {
  uint8_t address;
  const char* name;
  std::array<const char*, 8> bits;
};

// An operand's text as it is written into a line (not NUL-terminated).
struct OperandName {
  std::array<char, 8> text;
  uint8_t length;
};

inline constexpr uint16_t kOpcodeRows = 128;
inline constexpr uint16_t kSfrCount = 39;
inline constexpr uint16_t kBitAddressableSfrs = 13;

extern const std::array<const char*, MN_COUNT> MnemonicList;
extern const std::array<OpcodeRow, kOpcodeRows> OpcodeTable;
extern const std::array<SfrEntry, kSfrCount> SfrTable;
// By direct address: the register's name, else "(nnH)", e.g. "(7FH)".
extern const std::array<OperandName, 256> DirectNames;
// By bit address: the bit's name, else "REG.n" for a bit of a
// bit-addressable register, else the bit address, e.g. "07FH".
extern const std::array<OperandName, 256> BitNames;

// The row of OpcodeTable that describes `opcode`.
uint8_t OpcodeRowIndex(uint8_t opcode);

}  // namespace zav
