#include "image/disassembler.h"

#include <cstring>

#include "image/disassembler_tables.h"

namespace zav {

namespace {

// The line is written character by character: a listing of all memory is
// tens of thousands of lines, and formatting each piece through printf cost
// several times the rest of the decoding. The longest line is the address,
// bytes and mnemonic (20 columns) and three operands of at most 8 characters
// with their commas, or one pair of direct addresses of 13: it fits.
static_assert(20 + 3 * 8 + 2 + 1 <= kInstructionLineSize);

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Column of the opcode's hex digits; each further byte follows two columns on.
constexpr size_t kByteColumn = 6;
// Column of the mnemonic, padded with blanks to six columns.
constexpr size_t kMnemonicColumn = 14;
constexpr size_t kMnemonicWidth = 6;

// One instruction being decoded: its bytes, the operand bytes taken so far,
// and the line being built, with the position where the next text goes.
struct Decoding {
  uint16_t address;
  std::span<const uint16_t, 3> cells;
  char* line;
  char* end;
  uint8_t taken = 0;

  uint8_t Opcode() const { return static_cast<uint8_t>(cells[0] & 0xFF); }

  void Put(char c) { *end++ = c; }
  void Put(const char* text, size_t length) {
    std::memcpy(end, text, length);
    end += length;
  }
  void Put(const OperandName& name) { Put(name.text.data(), name.length); }

  // "0", two hex digits and "H".
  void PutHex8(uint8_t value) {
    Put('0');
    Put(kHexDigits[value >> 4]);
    Put(kHexDigits[value & 0x0F]);
    Put('H');
  }
  // "0", four hex digits and "H".
  void PutHex16(uint16_t value) {
    Put('0');
    for (int shift = 12; shift >= 0; shift -= 4) Put(kHexDigits[(value >> shift) & 0x0F]);
    Put('H');
  }

  // Takes the next operand byte and shows its hex digits in its own column.
  uint8_t Take() {
    ++taken;
    const auto value = static_cast<uint8_t>(cells[taken] & 0xFF);
    char* column = line + kByteColumn + 2 * taken;
    column[0] = kHexDigits[value >> 4];
    column[1] = kHexDigits[value & 0x0F];
    return value;
  }

  uint16_t TakeWord() {
    const uint8_t high = Take();
    return static_cast<uint16_t>(high << 8 | Take());
  }

  // The address of the byte after the last one taken: for a relative jump,
  // the address of the following instruction.
  uint16_t NextAddress() const { return static_cast<uint16_t>(address + 1 + taken); }
};

// The operands written the same way every time, by kind; length 0 for the rest.
struct FixedText {
  const char* text;
  uint8_t length;
};
constexpr std::array<FixedText, 10> kFixedOperandTexts = {{{nullptr, 0},
                                                           {"@A+DPTR", 7},
                                                           {"@A+PC", 5},
                                                           {"@DPTR", 5},
                                                           {nullptr, 0},
                                                           {nullptr, 0},
                                                           {"A", 1},
                                                           {"AB", 2},
                                                           {"C", 1},
                                                           {"DPTR", 4}}};

// Operands that take instruction bytes.
void PutByteOperand(Decoding& d, uint8_t kind) {
  switch (kind) {
    case OPERAND_REL: {
      const auto offset = static_cast<int8_t>(d.Take());
      d.PutHex16(static_cast<uint16_t>(d.NextAddress() + offset));
      return;
    }
    case OPERAND_ADDR11: {
      const uint16_t page = static_cast<uint16_t>(d.address + 2) & 0xF800;
      const uint16_t high = static_cast<uint16_t>((d.Opcode() & 0xE0) << 3);
      d.PutHex16(static_cast<uint16_t>(page | high | d.Take()));
      return;
    }
    case OPERAND_ADDR16:
      d.PutHex16(d.TakeWord());
      return;
    case OPERAND_DATA:
      d.Put('#');
      d.PutHex8(d.Take());
      return;
    case OPERAND_DATA16:
      d.Put('#');
      d.PutHex16(d.TakeWord());
      return;
    case OPERAND_DIRECT:
      d.Put(DirectNames[d.Take()]);
      return;
    case OPERAND_NOT_BIT:
      d.Put('/');
      d.Put(BitNames[d.Take()]);
      return;
    case OPERAND_BIT:
      d.Put(BitNames[d.Take()]);
      return;
    case OPERAND_DIRECT_DIRECT: {
      // The destination is encoded last but written first.
      const uint8_t source = d.Take();
      d.Put(DirectNames[d.Take()]);
      d.Put(',');
      d.Put(DirectNames[source]);
      return;
    }
    default:
      return;
  }
}

void PutOperand(Decoding& d, uint8_t kind) {
  if (kind < kFixedOperandTexts.size() && kFixedOperandTexts[kind].length > 0) {
    d.Put(kFixedOperandTexts[kind].text, kFixedOperandTexts[kind].length);
  } else if (kind == OPERAND_AT_RI) {
    d.Put("@R", 2);
    d.Put(static_cast<char>('0' + (d.Opcode() & 0x01)));
  } else if (kind == OPERAND_RN) {
    d.Put('R');
    d.Put(static_cast<char>('0' + (d.Opcode() & 0x07)));
  } else {
    PutByteOperand(d, kind);
  }
}

// "aaaa  oo      " and the mnemonic padded to six columns.
void PutLineStart(Decoding& d, const char* mnemonic) {
  std::memset(d.line, ' ', kMnemonicColumn + kMnemonicWidth);
  for (int i = 0; i < 4; ++i) d.line[i] = kHexDigits[(d.address >> (12 - 4 * i)) & 0x0F];
  d.line[kByteColumn] = kHexDigits[d.Opcode() >> 4];
  d.line[kByteColumn + 1] = kHexDigits[d.Opcode() & 0x0F];
  std::memcpy(d.line + kMnemonicColumn, mnemonic, std::strlen(mnemonic));
  d.end = d.line + kMnemonicColumn + kMnemonicWidth;
}

}  // namespace

void FormatHex8(uint8_t value, Hex8Text& text) {
  text = {'0', kHexDigits[value >> 4], kHexDigits[value & 0x0F], 'H', '\0'};
}

void FormatHex16(uint16_t value, Hex16Text& text) {
  text = {'0',
          kHexDigits[value >> 12],
          kHexDigits[(value >> 8) & 0x0F],
          kHexDigits[(value >> 4) & 0x0F],
          kHexDigits[value & 0x0F],
          'H',
          '\0'};
}

int16_t DisassembleInstruction(uint16_t address, std::span<const uint16_t, 3> cells,
                               InstructionLine& line) {
  Decoding d{address, cells, line.data(), line.data()};
  const OpcodeRow& row = OpcodeTable[OpcodeRowIndex(d.Opcode())];
  PutLineStart(d, MnemonicList[row.mnemonic]);
  for (size_t i = 0; i < row.operands.size() && row.operands[i] != OPERAND_NONE; ++i) {
    if (i > 0) d.Put(',');
    PutOperand(d, row.operands[i]);
  }
  *d.end = '\0';
  return static_cast<int16_t>(1 + d.taken);
}

}  // namespace zav
