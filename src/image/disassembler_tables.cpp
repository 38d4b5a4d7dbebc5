/*
 * Holds the data the 8051 disassembler reads: the mnemonic texts, one opcode row per high nibble
 * and class giving a mnemonic and up to three operand kinds, and a table of special function
 * registers with their names and bit names. OpcodeRowIndex folds the 256 opcodes onto these rows,
 * and the decoder recovers a register number from the opcode's own low bits. DirectNames and
 * BitNames are filled at compile time by running DirectName and BitName over every byte value, so
 * decoding a direct or bit operand is a single lookup.
 */
#include "image/disassembler_tables.h"

namespace zav {

namespace {

// Short names that keep each row of the opcode table on one line.
constexpr uint8_t NO = OPERAND_NONE, AADPTR = OPERAND_AT_A_DPTR, AAPC = OPERAND_AT_A_PC,
                  ADPTR = OPERAND_AT_DPTR, A = OPERAND_A, AB = OPERAND_AB, C = OPERAND_C,
                  DPTR = OPERAND_DPTR, ATRI = OPERAND_AT_RI, RN = OPERAND_RN, REL = OPERAND_REL,
                  A11 = OPERAND_ADDR11, A16 = OPERAND_ADDR16, IMM = OPERAND_DATA,
                  IMM16 = OPERAND_DATA16, DIR = OPERAND_DIRECT, NBIT = OPERAND_NOT_BIT,
                  BIT = OPERAND_BIT, DIRDIR = OPERAND_DIRECT_DIRECT;

// Unused operand slots default to NO, which the decoder takes as the end of the operand list.
constexpr OpcodeRow Row(uint8_t mnemonic, uint8_t first = NO, uint8_t second = NO,
                        uint8_t third = NO) {
  return OpcodeRow{mnemonic, {first, second, third}};
}

}  // namespace

// Indexed by the MN_ values from the opcode rows, so the order of these texts must follow the MN_
// numbering.
constexpr std::array<const char*, MN_COUNT> MnemonicList = {
    "db A5", "ACALL", "ADD",  "ADDC", "AJMP",  "ANL",  "CJNE", "CLR",  "CPL",
    "DA",    "DEC",   "DIV",  "DJNZ", "INC",   "JB",   "JBC",  "JC",   "JMP",
    "JNB",   "JNC",   "JNZ",  "JZ",   "LCALL", "LJMP", "MOV",  "MOVC", "MOVX",
    "MUL",   "NOP",   "ORL",  "POP",  "PUSH",  "RET",  "RETI", "RL",   "RLC",
    "RR",    "RRC",   "SETB", "SJMP", "SUBB",  "SWAP", "XCH",  "XCHD", "XRL",
};

// Eight rows per high nibble: classes 0 to 5, then @Ri, then Rn.
// clang-format off
constexpr std::array<OpcodeRow, kOpcodeRows> OpcodeTable = {
    // 0h
    Row(MN_NOP), Row(MN_AJMP, A11), Row(MN_LJMP, A16), Row(MN_RR, A),
    Row(MN_INC, A), Row(MN_INC, DIR), Row(MN_INC, ATRI), Row(MN_INC, RN),
    // 1h
    Row(MN_JBC, BIT, REL), Row(MN_ACALL, A11), Row(MN_LCALL, A16), Row(MN_RRC, A),
    Row(MN_DEC, A), Row(MN_DEC, DIR), Row(MN_DEC, ATRI), Row(MN_DEC, RN),
    // 2h
    Row(MN_JB, BIT, REL), Row(MN_AJMP, A11), Row(MN_RET), Row(MN_RL, A),
    Row(MN_ADD, A, IMM), Row(MN_ADD, A, DIR), Row(MN_ADD, A, ATRI), Row(MN_ADD, A, RN),
    // 3h
    Row(MN_JNB, BIT, REL), Row(MN_ACALL, A11), Row(MN_RETI), Row(MN_RLC, A),
    Row(MN_ADDC, A, IMM), Row(MN_ADDC, A, DIR), Row(MN_ADDC, A, ATRI), Row(MN_ADDC, A, RN),
    // 4h
    Row(MN_JC, REL), Row(MN_AJMP, A11), Row(MN_ORL, DIR, A), Row(MN_ORL, DIR, IMM),
    Row(MN_ORL, A, IMM), Row(MN_ORL, A, DIR), Row(MN_ORL, A, ATRI), Row(MN_ORL, A, RN),
    // 5h
    Row(MN_JNC, REL), Row(MN_ACALL, A11), Row(MN_ANL, DIR, A), Row(MN_ANL, DIR, IMM),
    Row(MN_ANL, A, IMM), Row(MN_ANL, A, DIR), Row(MN_ANL, A, ATRI), Row(MN_ANL, A, RN),
    // 6h
    Row(MN_JZ, REL), Row(MN_AJMP, A11), Row(MN_XRL, DIR, A), Row(MN_XRL, DIR, IMM),
    Row(MN_XRL, A, IMM), Row(MN_XRL, A, DIR), Row(MN_XRL, A, ATRI), Row(MN_XRL, A, RN),
    // 7h
    Row(MN_JNZ, REL), Row(MN_ACALL, A11), Row(MN_ORL, C, BIT), Row(MN_JMP, AADPTR),
    Row(MN_MOV, A, IMM), Row(MN_MOV, DIR, IMM), Row(MN_MOV, ATRI, IMM), Row(MN_MOV, RN, IMM),
    // 8h
    Row(MN_SJMP, REL), Row(MN_AJMP, A11), Row(MN_ANL, C, BIT), Row(MN_MOVC, A, AAPC),
    Row(MN_DIV, AB), Row(MN_MOV, DIRDIR), Row(MN_MOV, DIR, ATRI), Row(MN_MOV, DIR, RN),
    // 9h
    Row(MN_MOV, DPTR, IMM16), Row(MN_ACALL, A11), Row(MN_MOV, BIT, C), Row(MN_MOVC, A, AADPTR),
    Row(MN_SUBB, A, IMM), Row(MN_SUBB, A, DIR), Row(MN_SUBB, A, ATRI), Row(MN_SUBB, A, RN),
    // Ah
    Row(MN_ORL, C, NBIT), Row(MN_AJMP, A11), Row(MN_MOV, C, BIT), Row(MN_INC, DPTR),
    Row(MN_MUL, AB), Row(MN_DB_A5), Row(MN_MOV, ATRI, DIR), Row(MN_MOV, RN, DIR),
    // Bh
    Row(MN_ANL, C, NBIT), Row(MN_ACALL, A11), Row(MN_CPL, BIT), Row(MN_CPL, C),
    Row(MN_CJNE, A, IMM, REL), Row(MN_CJNE, A, DIR, REL), Row(MN_CJNE, ATRI, IMM, REL),
    Row(MN_CJNE, RN, IMM, REL),
    // Ch
    Row(MN_PUSH, DIR), Row(MN_AJMP, A11), Row(MN_CLR, BIT), Row(MN_CLR, C),
    Row(MN_SWAP, A), Row(MN_XCH, A, DIR), Row(MN_XCH, A, ATRI), Row(MN_XCH, A, RN),
    // Dh
    Row(MN_POP, DIR), Row(MN_ACALL, A11), Row(MN_SETB, BIT), Row(MN_SETB, C),
    Row(MN_DA, A), Row(MN_DJNZ, DIR, REL), Row(MN_XCHD, A, ATRI), Row(MN_DJNZ, RN, REL),
    // Eh
    Row(MN_MOVX, A, ADPTR), Row(MN_AJMP, A11), Row(MN_MOVX, A, ATRI), Row(MN_MOVX, A, ATRI),
    Row(MN_CLR, A), Row(MN_MOV, A, DIR), Row(MN_MOV, A, ATRI), Row(MN_MOV, A, RN),
    // Fh
    Row(MN_MOVX, ADPTR, A), Row(MN_ACALL, A11), Row(MN_MOVX, ATRI, A), Row(MN_MOVX, ATRI, A),
    Row(MN_CPL, A), Row(MN_MOV, DIR, A), Row(MN_MOV, ATRI, A), Row(MN_MOV, RN, A),
};

// Each bit list runs from bit 0 to bit 7; an empty list or a nullptr slot makes BitName write the
// register name and bit number instead. The entries whose address is a multiple of 8 stand first,
// since BitName searches only the first kBitAddressableSfrs of them.
constexpr std::array<SfrEntry, kSfrCount> SfrTable = {{
    {0x80, "P0", {}},
    {0x88, "TCON", {"IT0", "IE0", "IT1", "IE1", "TR0", "TF0", "TR1", "TF1"}},
    {0x90, "P1", {}},
    {0x98, "SCON", {"RI", "TI", "RB8", "TB8", "REN", "SM2", "SM1", "SM0"}},
    {0xA0, "P2", {}},
    {0xA8, "IE", {"EX0", "ET0", "EX1", "ET1", "ES", nullptr, nullptr, "EA"}},
    {0xB0, "P3", {}},
    {0xB8, "IP", {"PX0", "PT0", "PX1", "PT1", "PS", nullptr, nullptr, "RWT"}},
    {0xC0, "BP", {"BPOW", "BPWR", "BPAE", "OWI", "TE", "ASI", "VXM2", "HWBP"}},
    {0xD0, "PSW", {"P", nullptr, "OV", "RS0", "RS1", "F0", "AC", "CY"}},
    {0xD8, "RPCTL", {"RG0", "FILE", "DMA", "IBI", "AE", "EXBS", nullptr, "RNR"}},
    {0xE0, "ACC", {}},
    {0xF0, "B", {}},
    {0x81, "SP", {}},
    {0x82, "DPL", {}},
    {0x83, "DPH", {}},
    {0x87, "PCON", {}},
    {0x89, "TMOD", {}},
    {0x8A, "TL0", {}},
    {0x8B, "TL1", {}},
    {0x8C, "TH0", {}},
    {0x8D, "TH1", {}},
    {0x99, "SBUF", {}},
    {0xC1, "CRC", {}},
    {0xC2, "CRCLO", {}},
    {0xC3, "CRCHI", {}},
    {0xC4, "BPALO", {}},
    {0xC5, "BPAHI", {}},
    {0xC6, "MCON", {}},
    {0xC7, "TA", {}},
    {0xCE, "EK", {}},
    {0xCF, "RNR", {}},
    {0xD9, "RMST", {}},
    {0xDA, "STAT", {}},
    {0xDB, "ESLO", {}},
    {0xDC, "ESHI", {}},
    {0xDD, "EDA", {}},
    {0xDE, "EDB", {}},
    {0xDF, "CALIB", {}},
}};
// clang-format on

uint8_t OpcodeRowIndex(uint8_t opcode) {
  // Low nibbles 0 to 5 are classes of their own; 6 and 7 (@R0, @R1) share class 6, and 8 to F (R0
  // to R7) share class 7.
  const uint8_t low = opcode & 0x0F;
  const uint8_t opcodeClass = low <= 5 ? low : (low <= 7 ? 6 : 7);
  // For example, 0E6h has low nibble 6, so class 6 and row 14 * 8 + 6 = 118; 0EFh has low nibble
  // F, so class 7 and row 119.
  return static_cast<uint8_t>((opcode >> 4) * 8 + opcodeClass);
}

namespace {

// Looks only at the first `searched` entries and returns the first with a matching address, or
// nullptr when none matches.
constexpr const SfrEntry* FindSfr(uint8_t address, uint16_t searched) {
  for (uint16_t i = 0; i < searched && i < kSfrCount; ++i) {
    if (SfrTable[i].address == address) return &SfrTable[i];
  }
  return nullptr;
}

// Adds the characters after those already in `name` and advances its length; no NUL is written,
// since the length marks the end.
constexpr void AppendText(OperandName& name, const char* text) {
  while (*text != '\0') name.text[name.length++] = *text++;
}

// "0", two upper-case hex digits and "H".
constexpr void AppendHex8(OperandName& name, uint8_t value) {
  constexpr char digits[] = "0123456789ABCDEF";
  name.text[name.length++] = '0';
  name.text[name.length++] = digits[value >> 4];
  name.text[name.length++] = digits[value & 0x0F];
  name.text[name.length++] = 'H';
}

// Every address in SfrTable is 80h or above, so a lower one, an internal RAM byte, always takes
// the hex form: 30h gives "(030H)".
constexpr OperandName DirectName(uint8_t address) {
  OperandName name{};
  if (const SfrEntry* sfr = FindSfr(address, kSfrCount)) {
    AppendText(name, sfr->name);
  } else {
    name.text[name.length++] = '(';
    AppendHex8(name, address);
    name.text[name.length++] = ')';
  }
  return name;
}

// Below 80h a bit address is shown only as hex (30h gives "030H"). From 80h up, the register is
// the one at the address with its low three bits cleared, and those bits select the bit.
constexpr OperandName BitName(uint8_t bitAddress) {
  OperandName name{};
  const SfrEntry* sfr =
      bitAddress >= 0x80 ? FindSfr(bitAddress & 0xF8, kBitAddressableSfrs) : nullptr;
  const uint8_t bit = bitAddress & 0x07;
  if (sfr == nullptr) {
    AppendHex8(name, bitAddress);
  } else if (sfr->bits[bit] != nullptr) {
    AppendText(name, sfr->bits[bit]);
  } else {
    // For example, 0E7h finds ACC with no bit names and gives "ACC.7"; 0D1h finds PSW whose bit 1
    // is unnamed and gives "PSW.1".
    AppendText(name, sfr->name);
    name.text[name.length++] = '.';
    name.text[name.length++] = static_cast<char>('0' + bit);
  }
  return name;
}

// Takes the maker as a template argument so the whole loop can run in a constant expression.
template <OperandName (*Make)(uint8_t)>
constexpr std::array<OperandName, 256> NamesOfEveryByte() {
  std::array<OperandName, 256> names{};
  for (unsigned value = 0; value < names.size(); ++value) {
    names[value] = Make(static_cast<uint8_t>(value));
  }
  return names;
}

}  // namespace

// Indexed by the operand byte itself, as PutByteOperand does with each byte it takes.
constexpr std::array<OperandName, 256> DirectNames = NamesOfEveryByte<DirectName>();
constexpr std::array<OperandName, 256> BitNames = NamesOfEveryByte<BitName>();

}  // namespace zav
