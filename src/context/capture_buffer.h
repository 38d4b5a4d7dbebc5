// The store of bytes received in terminal mode while capture is on.
//
// Memory is taken once, in whole blocks, when capture is switched on, and
// given back in one go when it ends; storing a byte is an append with no
// allocation. Blocks fill in order, so every block before `currentBlock` is
// full.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace zav {

inline constexpr uint16_t kCaptureBlockBytes = 16384;
inline constexpr uint16_t kCaptureBlockLimit = 40;  // 640K at most

struct CaptureBlock {
  uint16_t count = 0;  // data bytes in use; full at kCaptureBlockBytes
  std::array<uint8_t, kCaptureBlockBytes> data;
};

struct CaptureBuffer {
  int16_t captureOn = 0;  // shown on the status line; received bytes are stored
  int16_t storing = 0;    // 0 once every block is full while captureOn stays 1
  std::array<std::unique_ptr<CaptureBlock>, kCaptureBlockLimit> blocks;
  uint16_t blockCount = 0;    // blocks obtained
  uint16_t currentBlock = 0;  // the block being filled, 0 .. blockCount
};

}  // namespace zav
