#include "platform/tick_clock.h"

#include "platform/host.h"

namespace zav {

uint32_t TicksAtTimeOfDay(uint64_t microsOfDay) {
  // 86400e6 * 1800B0h is about 1.4e17: no overflow in 64 bits.
  return static_cast<uint32_t>(microsOfDay % kMicrosPerDay * kTicksPerDay / kMicrosPerDay);
}

uint64_t MicrosToNextTick(uint64_t microsOfDay) {
  return MicrosToTicksAhead(microsOfDay, 1);
}

uint64_t MicrosToTicksAhead(uint64_t microsOfDay, uint32_t ticks) {
  uint64_t inDay = microsOfDay % kMicrosPerDay;
  uint64_t next = static_cast<uint64_t>(TicksAtTimeOfDay(inDay)) + (ticks == 0 ? 1 : ticks);
  // The first microsecond whose tick count is `next`: ceil(next * day / ticks).
  uint64_t boundary = (next * kMicrosPerDay + kTicksPerDay - 1) / kTicksPerDay;
  return boundary - inDay;
}

}  // namespace zav
