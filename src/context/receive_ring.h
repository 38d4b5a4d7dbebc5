// The 4096-byte receive ring filled by the receive-interrupt logic.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "context/control_codes.h"

namespace zav {

inline constexpr uint16_t kRingSize = 4096;
inline constexpr uint16_t kRingMask = 0x0FFF;
inline constexpr uint16_t kXoffLevel = 0x0C00;  // XOFF when this many bytes wait
inline constexpr uint16_t kXonLevel = 10;       // XON when, after an XOFF, this few wait
// A device that holds bytes for a full ring goes on once no more than this
// many wait: waking it for every single free slot would cost a thread switch
// per byte.
inline constexpr uint16_t kResumeLevel = kRingSize - 512;

// The receive side and the main flow run on different processors: each
// side's own fields sit on a cache line of their own, so that only `waiting`
// (and the bytes) pass between them.
struct ReceiveRing {
  std::array<uint8_t, kRingSize> buffer{};
  // The receive side's line.
  alignas(64) uint16_t head = 0;  // written only by the receive side
  // Held by the receive side while it stores a byte, and by RingReset: the
  // counterpart of holding the receive interrupt off.
  std::mutex interruptLock;
  // The main flow's line.
  alignas(64) uint16_t tail = 0;  // written only by the main flow
  // Shared.
  alignas(64) std::atomic<uint16_t> waiting{0};
  std::atomic<uint16_t> flowOn{1};
  // True while the device holds a byte because the ring was full.
  std::atomic<bool> deviceHeld{false};
};

}  // namespace zav
