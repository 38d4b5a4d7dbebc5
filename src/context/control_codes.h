// The ASCII control characters that travel on the line to the part or arrive
// as keys: one copy for every layer above the platform.
#pragma once

#include <cstdint>

namespace zav {

inline constexpr uint8_t CTRL_C = 0x03;  // interrupts the part's program; as a key, stops a listing
inline constexpr uint8_t LF = 0x0A;
inline constexpr uint8_t CR = 0x0D;      // ends every command line to the part
inline constexpr uint8_t XON = 0x11;     // the other side may send again
inline constexpr uint8_t XOFF = 0x13;    // the other side pauses
inline constexpr uint8_t CTRL_S = 0x13;  // as a key: pauses console output (the byte of XOFF)

}  // namespace zav
