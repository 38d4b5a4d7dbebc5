// Decoding single instructions: every addressing mode, the register and bit
// names, and the instruction lengths of the whole opcode space.
#include "image/disassembler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "image/disassembler_tables.h"

namespace zav {
namespace {

struct Decoded {
  std::string line;
  int16_t length;
};

Decoded Decode(uint16_t address, std::array<uint16_t, 3> cells) {
  InstructionLine line;
  line.fill('#');
  const int16_t length = DisassembleInstruction(address, cells, line);
  return {line.data(), length};
}

TEST(Disassembler, InstructionLines) {
  struct {
    uint16_t address;
    std::array<uint16_t, 3> cells;  // the bytes after the instruction are noise
    const char* line;
  } const cases[] = {
      // Examples of the listing format.
      {0x0000, {0x75, 0x81, 0x30}, "0000  758130  MOV   SP,#030H"},
      {0x0000, {0xD2, 0xAF, 0x11}, "0000  D2AF    SETB  EA"},
      {0x0000, {0x30, 0xE7, 0x05}, "0000  30E705  JNB   ACC.7,00008H"},
      {0x0000, {0x85, 0x82, 0x83}, "0000  858283  MOV   DPH,DPL"},
      {0x0800, {0x21, 0x23, 0x44}, "0800  2123    AJMP  00923H"},
      {0x0100, {0x80, 0xFE, 0x44}, "0100  80FE    SJMP  00100H"},
      {0x0000, {0xD5, 0x30, 0xFD}, "0000  D530FD  DJNZ  (030H),00000H"},
      {0x0000, {0xA0, 0x91, 0x44}, "0000  A091    ORL   C,/P1.1"},
      {0x0000, {0xC2, 0xAD, 0x44}, "0000  C2AD    CLR   IE.5"},
      {0x0000, {0x20, 0x07, 0x10}, "0000  200710  JB    007H,00013H"},
      {0x0000, {0xE5, 0xC8, 0x44}, "0000  E5C8    MOV   A,(0C8H)"},
      {0x0000, {0xA5, 0x44, 0x44}, "0000  A5      db A5 "},
      // No operands: the line ends with the padded mnemonic.
      {0x1234, {0x00, 0x44, 0x44}, "1234  00      NOP   "},
      {0xABCD, {0x22, 0x44, 0x44}, "ABCD  22      RET   "},
      // Fixed operand texts.
      {0x0000, {0x73, 0x44, 0x44}, "0000  73      JMP   @A+DPTR"},
      {0x0000, {0x83, 0x44, 0x44}, "0000  83      MOVC  A,@A+PC"},
      {0x0000, {0xE0, 0x44, 0x44}, "0000  E0      MOVX  A,@DPTR"},
      {0x0000, {0xF0, 0x44, 0x44}, "0000  F0      MOVX  @DPTR,A"},
      {0x0000, {0xA4, 0x44, 0x44}, "0000  A4      MUL   AB"},
      {0x0000, {0xB3, 0x44, 0x44}, "0000  B3      CPL   C"},
      {0x0000, {0xA3, 0x44, 0x44}, "0000  A3      INC   DPTR"},
      // Register numbers come from the opcode.
      {0x0000, {0xE6, 0x44, 0x44}, "0000  E6      MOV   A,@R0"},
      {0x0000, {0xE7, 0x44, 0x44}, "0000  E7      MOV   A,@R1"},
      {0x0000, {0xEE, 0x44, 0x44}, "0000  EE      MOV   A,R6"},
      {0x0000, {0xE2, 0x44, 0x44}, "0000  E2      MOVX  A,@R0"},
      {0x0000, {0xF3, 0x44, 0x44}, "0000  F3      MOVX  @R1,A"},
      {0x0000, {0xD7, 0x44, 0x44}, "0000  D7      XCHD  A,@R1"},
      {0x0000, {0xA9, 0x87, 0x44}, "0000  A987    MOV   R1,PCON"},
      // Immediate data and addresses.
      {0x0000, {0x90, 0x12, 0x34}, "0000  901234  MOV   DPTR,#01234H"},
      {0x0000, {0x02, 0x01, 0x00}, "0000  020100  LJMP  00100H"},
      {0x0000, {0x12, 0xFF, 0xFF}, "0000  12FFFF  LCALL 0FFFFH"},
      {0x0000, {0x24, 0x0A, 0x44}, "0000  240A    ADD   A,#00AH"},
      {0x0000, {0x76, 0xFF, 0x44}, "0000  76FF    MOV   @R0,#0FFH"},
      {0x0000, {0x43, 0x88, 0x10}, "0000  438810  ORL   TCON,#010H"},
      // addr11: opcode bits 7-5 and the 2K page of the next instruction.
      {0x0000, {0xF1, 0x00, 0x44}, "0000  F100    ACALL 00700H"},
      {0x07FE, {0x01, 0x10, 0x44}, "07FE  0110    AJMP  00810H"},
      {0xFFFE, {0xE1, 0x02, 0x44}, "FFFE  E102    AJMP  00702H"},
      // Relative targets count from the following instruction, 16-bit wrap.
      {0x0100, {0x40, 0x7F, 0x44}, "0100  407F    JC    00181H"},
      {0x0100, {0x60, 0x80, 0x44}, "0100  6080    JZ    00082H"},
      {0xFFFE, {0x80, 0x05, 0x44}, "FFFE  8005    SJMP  00005H"},
      {0x0000, {0x70, 0xF0, 0x44}, "0000  70F0    JNZ   0FFF2H"},
      {0x0010, {0xB4, 0x0D, 0xFD}, "0010  B40DFD  CJNE  A,#00DH,00010H"},
      {0x0010, {0xB5, 0xF0, 0x02}, "0010  B5F002  CJNE  A,B,00015H"},
      {0x0010, {0xB7, 0x01, 0x00}, "0010  B70100  CJNE  @R1,#001H,00013H"},
      {0x0010, {0xBD, 0x41, 0x80}, "0010  BD4180  CJNE  R5,#041H,0FF93H"},
      {0x0010, {0xDA, 0xFE, 0x44}, "0010  DAFE    DJNZ  R2,00010H"},
      // Direct addresses: a register name, else the address in parentheses.
      {0x0000, {0x05, 0x30, 0x44}, "0000  0530    INC   (030H)"},
      {0x0000, {0x05, 0x87, 0x44}, "0000  0587    INC   PCON"},
      {0x0000, {0xC0, 0xE0, 0x44}, "0000  C0E0    PUSH  ACC"},
      {0x0000, {0xD0, 0xDF, 0x44}, "0000  D0DF    POP   CALIB"},
      {0x0000, {0xF5, 0xCE, 0x44}, "0000  F5CE    MOV   EK,A"},
      {0x0000, {0x86, 0x00, 0x44}, "0000  8600    MOV   (000H),@R0"},
      {0x0000, {0x85, 0x7F, 0xC6}, "0000  857FC6  MOV   MCON,(07FH)"},
      // Bits: own name, REG.n, or the bit address.
      {0x0000, {0xD2, 0xC6, 0x44}, "0000  D2C6    SETB  VXM2"},
      {0x0000, {0xC2, 0xD1, 0x44}, "0000  C2D1    CLR   PSW.1"},
      {0x0000, {0xB2, 0xD7, 0x44}, "0000  B2D7    CPL   CY"},
      {0x0000, {0xB2, 0xDE, 0x44}, "0000  B2DE    CPL   RPCTL.6"},
      {0x0000, {0xB2, 0xF3, 0x44}, "0000  B2F3    CPL   B.3"},
      {0x0000, {0x92, 0x20, 0x44}, "0000  9220    MOV   020H,C"},
      {0x0000, {0xA2, 0xCB, 0x44}, "0000  A2CB    MOV   C,0CBH"},
      {0x0000, {0x72, 0xEF, 0x44}, "0000  72EF    ORL   C,0EFH"},
      {0x0000, {0xB0, 0xFF, 0x44}, "0000  B0FF    ANL   C,/0FFH"},
      {0x0000, {0x82, 0x98, 0x44}, "0000  8298    ANL   C,RI"},
      {0x0000, {0x10, 0xBF, 0xFD}, "0000  10BFFD  JBC   RWT,00000H"},
      // Only the low eight bits of a cell count.
      {0x0000, {0x1E5, 0x1D0, 0x144}, "0000  E5D0    MOV   A,PSW"},
  };
  for (const auto& c : cases) {
    const Decoded d = Decode(c.address, c.cells);
    EXPECT_EQ(d.line, c.line);
    // The length is the number of hex digit pairs shown in columns 6-11.
    const std::string bytes = d.line.substr(6, 6);
    EXPECT_EQ(d.length,
              static_cast<int16_t>(bytes.find(' ') == std::string::npos ? 3 : bytes.find(' ') / 2))
        << c.line;
  }
}

// Instruction lengths of the whole instruction set, by high nibble (rows)
// and low nibble (columns). A wrong operand kind in any row of the opcode
// table shows up as a wrong length here.
constexpr const char* kLengths[16] = {
    "1231121111111111",  // 0h
    "3231121111111111",  // 1h
    "3211221111111111",  // 2h
    "3211221111111111",  // 3h
    "2223221111111111",  // 4h
    "2223221111111111",  // 5h
    "2223221111111111",  // 6h
    "2221232222222222",  // 7h
    "2221132222222222",  // 8h
    "3221221111111111",  // 9h
    "2221112222222222",  // Ah
    "2221333333333333",  // Bh
    "2221121111111111",  // Ch
    "2221131122222222",  // Dh
    "1211121111111111",  // Eh
    "1211121111111111",  // Fh
};

TEST(Disassembler, LengthsAndColumnsOfEveryOpcode) {
  for (int opcode = 0; opcode < 256; ++opcode) {
    const Decoded d = Decode(0x2000, {static_cast<uint16_t>(opcode), 0x81, 0x82});
    const int16_t expected = kLengths[opcode >> 4][opcode & 0x0F] - '0';
    EXPECT_EQ(d.length, expected) << std::hex << opcode;
    // Address, blanks, the instruction's bytes in hex and nothing else up to
    // the mnemonic in column 14.
    std::string prefix = "2000  ";
    const char* bytes[] = {"", "81", "8182"};
    char opcodeHex[3];
    std::snprintf(opcodeHex, sizeof opcodeHex, "%02X", opcode);
    prefix += std::string(opcodeHex) + bytes[expected - 1];
    prefix.resize(14, ' ');
    EXPECT_EQ(d.line.substr(0, 14), prefix) << std::hex << opcode;
    EXPECT_NE(d.line[14], ' ') << std::hex << opcode;
    EXPECT_LT(d.line.size(), kInstructionLineSize);
  }
}

// Mnemonic and operands of every opcode, from column 14 on, with the operand
// bytes D0h and 83h at 2000h: D0h is PSW as a direct address and PSW's bit 0
// (P) as a bit address, 83h is DPH, bit 3 of P0 and the offset -125.
// clang-format off
constexpr const char* kEveryOpcode[256] = {
    // 0h
    "NOP   ", "AJMP  020D0H", "LJMP  0D083H", "RR    A",
    "INC   A", "INC   PSW", "INC   @R0", "INC   @R1",
    "INC   R0", "INC   R1", "INC   R2", "INC   R3",
    "INC   R4", "INC   R5", "INC   R6", "INC   R7",
    // 1h
    "JBC   P,01F86H", "ACALL 020D0H", "LCALL 0D083H", "RRC   A",
    "DEC   A", "DEC   PSW", "DEC   @R0", "DEC   @R1",
    "DEC   R0", "DEC   R1", "DEC   R2", "DEC   R3",
    "DEC   R4", "DEC   R5", "DEC   R6", "DEC   R7",
    // 2h
    "JB    P,01F86H", "AJMP  021D0H", "RET   ", "RL    A",
    "ADD   A,#0D0H", "ADD   A,PSW", "ADD   A,@R0", "ADD   A,@R1",
    "ADD   A,R0", "ADD   A,R1", "ADD   A,R2", "ADD   A,R3",
    "ADD   A,R4", "ADD   A,R5", "ADD   A,R6", "ADD   A,R7",
    // 3h
    "JNB   P,01F86H", "ACALL 021D0H", "RETI  ", "RLC   A",
    "ADDC  A,#0D0H", "ADDC  A,PSW", "ADDC  A,@R0", "ADDC  A,@R1",
    "ADDC  A,R0", "ADDC  A,R1", "ADDC  A,R2", "ADDC  A,R3",
    "ADDC  A,R4", "ADDC  A,R5", "ADDC  A,R6", "ADDC  A,R7",
    // 4h
    "JC    01FD2H", "AJMP  022D0H", "ORL   PSW,A", "ORL   PSW,#083H",
    "ORL   A,#0D0H", "ORL   A,PSW", "ORL   A,@R0", "ORL   A,@R1",
    "ORL   A,R0", "ORL   A,R1", "ORL   A,R2", "ORL   A,R3",
    "ORL   A,R4", "ORL   A,R5", "ORL   A,R6", "ORL   A,R7",
    // 5h
    "JNC   01FD2H", "ACALL 022D0H", "ANL   PSW,A", "ANL   PSW,#083H",
    "ANL   A,#0D0H", "ANL   A,PSW", "ANL   A,@R0", "ANL   A,@R1",
    "ANL   A,R0", "ANL   A,R1", "ANL   A,R2", "ANL   A,R3",
    "ANL   A,R4", "ANL   A,R5", "ANL   A,R6", "ANL   A,R7",
    // 6h
    "JZ    01FD2H", "AJMP  023D0H", "XRL   PSW,A", "XRL   PSW,#083H",
    "XRL   A,#0D0H", "XRL   A,PSW", "XRL   A,@R0", "XRL   A,@R1",
    "XRL   A,R0", "XRL   A,R1", "XRL   A,R2", "XRL   A,R3",
    "XRL   A,R4", "XRL   A,R5", "XRL   A,R6", "XRL   A,R7",
    // 7h
    "JNZ   01FD2H", "ACALL 023D0H", "ORL   C,P", "JMP   @A+DPTR",
    "MOV   A,#0D0H", "MOV   PSW,#083H", "MOV   @R0,#0D0H", "MOV   @R1,#0D0H",
    "MOV   R0,#0D0H", "MOV   R1,#0D0H", "MOV   R2,#0D0H", "MOV   R3,#0D0H",
    "MOV   R4,#0D0H", "MOV   R5,#0D0H", "MOV   R6,#0D0H", "MOV   R7,#0D0H",
    // 8h
    "SJMP  01FD2H", "AJMP  024D0H", "ANL   C,P", "MOVC  A,@A+PC",
    "DIV   AB", "MOV   DPH,PSW", "MOV   PSW,@R0", "MOV   PSW,@R1",
    "MOV   PSW,R0", "MOV   PSW,R1", "MOV   PSW,R2", "MOV   PSW,R3",
    "MOV   PSW,R4", "MOV   PSW,R5", "MOV   PSW,R6", "MOV   PSW,R7",
    // 9h
    "MOV   DPTR,#0D083H", "ACALL 024D0H", "MOV   P,C", "MOVC  A,@A+DPTR",
    "SUBB  A,#0D0H", "SUBB  A,PSW", "SUBB  A,@R0", "SUBB  A,@R1",
    "SUBB  A,R0", "SUBB  A,R1", "SUBB  A,R2", "SUBB  A,R3",
    "SUBB  A,R4", "SUBB  A,R5", "SUBB  A,R6", "SUBB  A,R7",
    // Ah
    "ORL   C,/P", "AJMP  025D0H", "MOV   C,P", "INC   DPTR",
    "MUL   AB", "db A5 ", "MOV   @R0,PSW", "MOV   @R1,PSW",
    "MOV   R0,PSW", "MOV   R1,PSW", "MOV   R2,PSW", "MOV   R3,PSW",
    "MOV   R4,PSW", "MOV   R5,PSW", "MOV   R6,PSW", "MOV   R7,PSW",
    // Bh
    "ANL   C,/P", "ACALL 025D0H", "CPL   P", "CPL   C",
    "CJNE  A,#0D0H,01F86H", "CJNE  A,PSW,01F86H", "CJNE  @R0,#0D0H,01F86H",
    "CJNE  @R1,#0D0H,01F86H", "CJNE  R0,#0D0H,01F86H", "CJNE  R1,#0D0H,01F86H",
    "CJNE  R2,#0D0H,01F86H", "CJNE  R3,#0D0H,01F86H", "CJNE  R4,#0D0H,01F86H",
    "CJNE  R5,#0D0H,01F86H", "CJNE  R6,#0D0H,01F86H", "CJNE  R7,#0D0H,01F86H",
    // Ch
    "PUSH  PSW", "AJMP  026D0H", "CLR   P", "CLR   C",
    "SWAP  A", "XCH   A,PSW", "XCH   A,@R0", "XCH   A,@R1",
    "XCH   A,R0", "XCH   A,R1", "XCH   A,R2", "XCH   A,R3",
    "XCH   A,R4", "XCH   A,R5", "XCH   A,R6", "XCH   A,R7",
    // Dh
    "POP   PSW", "ACALL 026D0H", "SETB  P", "SETB  C",
    "DA    A", "DJNZ  PSW,01F86H", "XCHD  A,@R0", "XCHD  A,@R1",
    "DJNZ  R0,01FD2H", "DJNZ  R1,01FD2H", "DJNZ  R2,01FD2H", "DJNZ  R3,01FD2H",
    "DJNZ  R4,01FD2H", "DJNZ  R5,01FD2H", "DJNZ  R6,01FD2H", "DJNZ  R7,01FD2H",
    // Eh
    "MOVX  A,@DPTR", "AJMP  027D0H", "MOVX  A,@R0", "MOVX  A,@R1",
    "CLR   A", "MOV   A,PSW", "MOV   A,@R0", "MOV   A,@R1",
    "MOV   A,R0", "MOV   A,R1", "MOV   A,R2", "MOV   A,R3",
    "MOV   A,R4", "MOV   A,R5", "MOV   A,R6", "MOV   A,R7",
    // Fh
    "MOVX  @DPTR,A", "ACALL 027D0H", "MOVX  @R0,A", "MOVX  @R1,A",
    "CPL   A", "MOV   PSW,A", "MOV   @R0,A", "MOV   @R1,A",
    "MOV   R0,A", "MOV   R1,A", "MOV   R2,A", "MOV   R3,A",
    "MOV   R4,A", "MOV   R5,A", "MOV   R6,A", "MOV   R7,A",
};
// clang-format on

TEST(Disassembler, MnemonicAndOperandsOfEveryOpcode) {
  for (int opcode = 0; opcode < 256; ++opcode) {
    const Decoded d = Decode(0x2000, {static_cast<uint16_t>(opcode), 0xD0, 0x83});
    EXPECT_EQ(d.line.substr(14), kEveryOpcode[opcode]) << std::hex << opcode;
  }
}

TEST(Disassembler, LongestOperandsFitTheLine) {
  // Every operand byte value for the instructions with the widest operands.
  for (uint16_t opcode : {0x85, 0xB5, 0xB6, 0x10, 0xA0}) {
    for (uint16_t a = 0; a < 256; ++a) {
      for (uint16_t b = 0; b < 256; b += 17) {
        const Decoded d = Decode(0xFFFF, {opcode, a, b});
        EXPECT_LT(d.line.size(), kInstructionLineSize);
      }
    }
  }
  EXPECT_EQ(Decode(0x0000, {0xB6, 0xFF, 0x80}).line, "0000  B6FF80  CJNE  @R0,#0FFH,0FF83H");
  EXPECT_EQ(Decode(0xFFFF, {0x85, 0xFF, 0xDE}).line, "FFFF  85FFDE  MOV   EDB,(0FFH)");
}

TEST(Disassembler, HexTexts) {
  struct {
    uint16_t value;
    const char* hex8;
    const char* hex16;
  } const cases[] = {
      {0x00, "000H", "00000H"}, {0x0A, "00AH", "0000AH"},    {0xFF, "0FFH", "000FFH"},
      {0xC8, "0C8H", "000C8H"}, {0xFFFF, nullptr, "0FFFFH"}, {0x1234, nullptr, "01234H"},
  };
  for (const auto& c : cases) {
    Hex16Text hex16;
    FormatHex16(c.value, hex16);
    EXPECT_STREQ(hex16.data(), c.hex16);
    if (c.hex8 == nullptr) continue;
    Hex8Text hex8;
    FormatHex8(static_cast<uint8_t>(c.value), hex8);
    EXPECT_STREQ(hex8.data(), c.hex8);
  }
}

}  // namespace
}  // namespace zav
