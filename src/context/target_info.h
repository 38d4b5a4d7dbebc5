// The program's picture of the attached part.
#pragma once

#include <cstdint>

namespace zav {

struct TargetInfo {
  int16_t partModel = 0;      // 0, 1, 2; -1 when identification failed
  int16_t loaderVersion = 0;  // major*10+minor; -1 when not identified
  uint16_t MCON = 0;
  uint16_t RPCTL = 0;
  uint16_t MSL = 0;
  uint16_t CRC = 0;
  uint16_t CALIB = 0;
  uint16_t RAR = 0;
  uint16_t RCR = 0;
  uint16_t RTR = 0;
  uint16_t registersSeen = 0;  // one bit per register of the register table
  uint16_t memoryModel = 0;    // 0-7, models other than 0
  uint16_t rangeEnd = 0;       // highest address of the current memory range
  int16_t keyEntered = 0;
  int16_t pesOn = 0;
};

}  // namespace zav
