// The 4096-byte receive ring filled by the receive-interrupt logic.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace zav {

inline constexpr uint16_t kRingSize = 4096;
inline constexpr uint16_t kRingMask = 0x0FFF;
inline constexpr uint16_t kXoffLevel = 0x0C00;  // XOFF when this many bytes wait
inline constexpr uint16_t kXonLevel = 10;       // XON when, after an XOFF, this few wait
inline constexpr uint8_t XON = 0x11;
inline constexpr uint8_t XOFF = 0x13;

struct ReceiveRing {
  std::array<uint8_t, kRingSize> buffer{};
  uint16_t head = 0;  // written only by the receive side
  uint16_t tail = 0;  // written only by the main flow
  std::atomic<uint16_t> waiting{0};
  std::atomic<uint16_t> flowOn{1};
  // True while the device holds a byte because the ring was full.
  std::atomic<bool> deviceHeld{false};
  // Held by the receive side while it stores a byte, and by RingReset: the
  // counterpart of holding the receive interrupt off.
  std::mutex interruptLock;
};

}  // namespace zav
