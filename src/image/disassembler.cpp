#include "image/disassembler.h"

#include <cstdio>
#include <cstring>

#include "image/disassembler_tables.h"

namespace zav {

namespace {

// Enough for the longest operand: "@R0,#0FFH,0FFFFH" and the like.
using OperandText = std::array<char, 24>;

// Column of the opcode's hex digits; each further byte follows two columns on.
constexpr size_t kByteColumn = 6;

// One instruction being decoded: its bytes, the operand bytes taken so far,
// and the line being built.
struct Decoding {
  uint16_t address;
  std::span<const uint16_t, 3> cells;
  InstructionLine& line;
  uint8_t taken = 0;

  uint8_t Opcode() const { return static_cast<uint8_t>(cells[0] & 0xFF); }

  // Takes the next operand byte and shows its hex digits in its own column.
  uint8_t Take() {
    ++taken;
    const auto value = static_cast<uint8_t>(cells[taken] & 0xFF);
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", value);
    std::memcpy(line.data() + kByteColumn + 2 * taken, digits, 2);
    return value;
  }

  // The address of the byte after the last one taken: for a relative jump,
  // the address of the following instruction.
  uint16_t NextAddress() const { return static_cast<uint16_t>(address + 1 + taken); }
};

// The operands written the same way every time, by kind; nullptr for the rest.
constexpr std::array<const char*, 10> kFixedOperandTexts = {
    nullptr, "@A+DPTR", "@A+PC", "@DPTR", nullptr, nullptr, "A", "AB", "C", "DPTR"};

const char* FixedOperandText(uint8_t kind) {
  return kind < kFixedOperandTexts.size() ? kFixedOperandTexts[kind] : nullptr;
}

// A direct address: the register's name, else "(nnH)".
void FormatDirect(uint8_t address, char* out, size_t size) {
  if (const SfrEntry* sfr = FindSfr(address, kSfrCount)) {
    std::snprintf(out, size, "%s", sfr->name);
    return;
  }
  Hex8Text hex;
  FormatHex8(address, hex);
  std::snprintf(out, size, "(%s)", hex.data());
}

// A bit address: the bit's name, "REG.n", or the bit address in hex when its
// byte is not a bit-addressable register.
void FormatBit(uint8_t bitAddress, char* out, size_t size) {
  const SfrEntry* sfr = nullptr;
  if (bitAddress >= 0x80) sfr = FindSfr(bitAddress & 0xF8, kBitAddressableSfrs);
  if (sfr == nullptr) {
    Hex8Text hex;
    FormatHex8(bitAddress, hex);
    std::snprintf(out, size, "%s", hex.data());
    return;
  }
  const uint8_t bit = bitAddress & 0x07;
  if (sfr->bits[bit] != nullptr) {
    std::snprintf(out, size, "%s", sfr->bits[bit]);
  } else {
    std::snprintf(out, size, "%s.%d", sfr->name, bit);
  }
}

void FormatAddress(uint16_t value, OperandText& text) {
  Hex16Text hex;
  FormatHex16(value, hex);
  std::snprintf(text.data(), text.size(), "%s", hex.data());
}

uint16_t TakeWord(Decoding& d) {
  const uint8_t high = d.Take();
  return static_cast<uint16_t>(high << 8 | d.Take());
}

// Operands that take instruction bytes.
void FormatByteOperand(Decoding& d, uint8_t kind, OperandText& text) {
  switch (kind) {
    case OPERAND_REL: {
      const auto offset = static_cast<int8_t>(d.Take());
      FormatAddress(static_cast<uint16_t>(d.NextAddress() + offset), text);
      return;
    }
    case OPERAND_ADDR11: {
      const uint16_t page = static_cast<uint16_t>(d.address + 2) & 0xF800;
      const uint16_t high = static_cast<uint16_t>((d.Opcode() & 0xE0) << 3);
      FormatAddress(static_cast<uint16_t>(page | high | d.Take()), text);
      return;
    }
    case OPERAND_ADDR16:
      FormatAddress(TakeWord(d), text);
      return;
    case OPERAND_DATA: {
      Hex8Text hex;
      FormatHex8(d.Take(), hex);
      std::snprintf(text.data(), text.size(), "#%s", hex.data());
      return;
    }
    case OPERAND_DATA16: {
      Hex16Text hex;
      FormatHex16(TakeWord(d), hex);
      std::snprintf(text.data(), text.size(), "#%s", hex.data());
      return;
    }
    case OPERAND_DIRECT:
      FormatDirect(d.Take(), text.data(), text.size());
      return;
    case OPERAND_NOT_BIT:
      text[0] = '/';
      FormatBit(d.Take(), text.data() + 1, text.size() - 1);
      return;
    case OPERAND_BIT:
      FormatBit(d.Take(), text.data(), text.size());
      return;
    case OPERAND_DIRECT_DIRECT: {
      // The destination is encoded last but written first.
      const uint8_t source = d.Take();
      const size_t size = text.size();
      FormatDirect(d.Take(), text.data(), size);
      const size_t used = std::strlen(text.data());
      text[used] = ',';
      FormatDirect(source, text.data() + used + 1, size - used - 1);
      return;
    }
    default:
      text[0] = '\0';
      return;
  }
}

void FormatOperand(Decoding& d, uint8_t kind, OperandText& text) {
  if (const char* fixed = FixedOperandText(kind)) {
    std::snprintf(text.data(), text.size(), "%s", fixed);
  } else if (kind == OPERAND_AT_RI) {
    std::snprintf(text.data(), text.size(), "@R%d", d.Opcode() & 0x01);
  } else if (kind == OPERAND_RN) {
    std::snprintf(text.data(), text.size(), "R%d", d.Opcode() & 0x07);
  } else {
    FormatByteOperand(d, kind, text);
  }
}

void Append(InstructionLine& line, const char* text) {
  const size_t length = std::strlen(line.data());
  std::snprintf(line.data() + length, line.size() - length, "%s", text);
}

}  // namespace

void FormatHex8(uint8_t value, Hex8Text& text) {
  std::snprintf(text.data(), text.size(), "0%02XH", value);
}

void FormatHex16(uint16_t value, Hex16Text& text) {
  std::snprintf(text.data(), text.size(), "0%04XH", value);
}

int16_t DisassembleInstruction(uint16_t address, std::span<const uint16_t, 3> cells,
                               InstructionLine& line) {
  Decoding d{address, cells, line};
  const OpcodeRow& row = OpcodeTable[OpcodeRowIndex(d.Opcode())];
  std::snprintf(line.data(), line.size(), "%04X  %02X      %-6s", address, d.Opcode(),
                MnemonicList[row.mnemonic]);
  for (size_t i = 0; i < row.operands.size() && row.operands[i] != OPERAND_NONE; ++i) {
    if (i > 0) Append(line, ",");
    OperandText text{};
    FormatOperand(d, row.operands[i], text);
    Append(line, text.data());
  }
  return static_cast<int16_t>(1 + d.taken);
}

}  // namespace zav
