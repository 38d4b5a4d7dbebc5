// The register model of the part and the register read that refreshes the
// `TargetInfo` mirror.
//
// Principles of operation. Before nearly every target command the part is
// asked for its registers ("R"). A model-0 part reports MCON alone: the first
// pair of adjacent hex digits in its answer. The other models report named
// pairs, name, colon, two hex digits and one separator:
//   MCON:20 RPCTL:01 MSL:01 CRC:21 CALIB:80 RAR:00 RCR:00 RTR:00
// Each reported register sets its bit in `registersSeen`; MCON, MSL and RPCTL
// must all be there. Bits 1 and 3 of MCON and bit 0 of RPCTL select one of
// eight memory models, and with it the end of the memory range.
#pragma once

#include <array>
#include <cstdint>

#include "context/zav.h"

namespace zav {

struct RegisterDescriptor {
  const char* name;  // as in the "R" report, upper case
  uint16_t seenBit;  // its bit in registersSeen
  uint16_t TargetInfo::*field;
  const char* readFormat;  // what READ prints for it
};

inline constexpr uint16_t SEEN_CALIB = 0x01;
inline constexpr uint16_t SEEN_CRC = 0x02;
inline constexpr uint16_t SEEN_MCON = 0x04;
inline constexpr uint16_t SEEN_MSL = 0x08;
inline constexpr uint16_t SEEN_RAR = 0x10;
inline constexpr uint16_t SEEN_RCR = 0x20;
inline constexpr uint16_t SEEN_RPCTL = 0x40;
inline constexpr uint16_t SEEN_RTR = 0x80;
// A register read on models other than 0 needs these three.
inline constexpr uint16_t SEEN_REQUIRED = SEEN_MCON | SEEN_MSL | SEEN_RPCTL;

inline constexpr std::array<RegisterDescriptor, 8> RegisterTable{{
    {"CALIB", SEEN_CALIB, &TargetInfo::CALIB, " Calib:%2.2X"},
    {"CRC", SEEN_CRC, &TargetInfo::CRC, " Crc:%2.2X"},
    {"MCON", SEEN_MCON, &TargetInfo::MCON, "   Mcon:%2.2X"},
    {"MSL", SEEN_MSL, &TargetInfo::MSL, " Msl:%2.2X"},
    {"RAR", SEEN_RAR, &TargetInfo::RAR, " Rar:%2.2X"},
    {"RCR", SEEN_RCR, &TargetInfo::RCR, " Rcr:%2.2X"},
    {"RPCTL", SEEN_RPCTL, &TargetInfo::RPCTL, " Rpctl:%2.2X"},
    {"RTR", SEEN_RTR, &TargetInfo::RTR, " Rtr:%2.2X"},
}};

struct MemoryModel {
  uint16_t rangeEnd;       // highest address of the range
  const char* layoutLine;  // STATUS's line for a fixed layout; nullptr for variable ones
};

// Indexed by memoryModel = MCON bit 1 * 4 + MCON bit 3 * 2 + RPCTL bit 0.
inline constexpr std::array<MemoryModel, 8> MemoryModelTable{{
    {0x1FFF, nullptr},
    {0x3FFF, nullptr},
    {0x7FFF, nullptr},
    {0xFFFF, nullptr},
    {0x7FFF, "Fixed - Code: 32K  Data: 64K"},
    {0xFFFF, "Fixed - Code: 64K  Data: 32K"},
    {0xFFFF, "Fixed - Code: 64K  Data: 64K"},
    {0xFFFF, "128K - Code: 64K  Data: 64K"},
}};

inline constexpr uint16_t MCON_BIT1 = 0x02;
inline constexpr uint16_t MCON_PES = 0x04;  // the CE2 bit on model 0
inline constexpr uint16_t MCON_BIT3 = 0x08;
inline constexpr uint16_t RPCTL_BIT0 = 0x01;

// The memory model (0-7) that MCON and RPCTL select.
uint16_t MemoryModelOf(uint16_t mcon, uint16_t rpctl);

// What a register report says.
enum class RegisterReport { LOCKED, UNREADABLE, MISSING_REQUIRED, READ };

// Interprets the answer to "R" into `target` (no output): LOCKED when it
// contains "LOCKED"; on model 0, UNREADABLE without a hex pair; on other
// models MISSING_REQUIRED without MCON, MSL and RPCTL (the registers found
// are stored, memoryModel and rangeEnd kept). READ updates the mirror,
// registersSeen and rangeEnd (and memoryModel off model 0).
// A run of more than 25 letters is too long to name a register and is passed
// over as a whole.
RegisterReport ParseRegisterReport(TargetInfo& target, const char* answer);

// True when the last register read failed with "   Unable to read
// registers.": the range end in `target` is then that of an earlier read.
bool RegisterReadFailed(const TargetInfo& target);

// Sends "R" (after emptying the ring) and interprets the answer. Returns -1
// for a locked part (after "   Part is locked."), 0 when the registers were
// not readable ("   Unable to read registers." on models other than 0),
// otherwise the MCON value, which may itself be 0.
int16_t ReadRegisters(Zav& zav);

}  // namespace zav
