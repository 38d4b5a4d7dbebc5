// The CRC16 that the simulated loader computes for "C" and "I".
//
// CRC-16 with polynomial 1021h, initial value FFFFh, bits taken most
// significant first, no final inversion (the variant often called
// CCITT-FALSE): the nine characters "123456789" give 29B1h. Because nothing is
// inverted at the end, a block followed by its own CRC (high byte first) gives
// 0000h, which is how "I" leaves a range that checks itself.
#pragma once

#include <cstdint>

namespace zav {

inline constexpr uint16_t kSimCrcInitial = 0xFFFF;

// Folds one byte into a running CRC.
uint16_t SimCrc16Step(uint16_t crc, uint8_t byte);

}  // namespace zav
