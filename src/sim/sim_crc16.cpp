/*
 * Folds a byte in most significant bit first, XORing 1021h whenever a one shifts out.
 */
#include "sim/sim_crc16.h"

namespace zav {

uint16_t SimCrc16Step(uint16_t crc, uint8_t byte) {
  crc = static_cast<uint16_t>(crc ^ (byte << 8));
  for (int bit = 0; bit < 8; ++bit) {
    bool top = (crc & 0x8000) != 0;
    crc = static_cast<uint16_t>(crc << 1);
    if (top) crc = static_cast<uint16_t>(crc ^ 0x1021);
  }
  return crc;
}

}  // namespace zav
