// The BIOS tick count as a function of the local time of day.
//
// Principles of operation. The PC's timer ticked 1800B0h times a day (about
// 18.2065 per second) and its count went back to 0 at midnight. Here the count
// is computed from the local time of day with exact integer scaling, so that
// the last tick of the day is 1800AFh and the count returns to 0 exactly at
// midnight, never earlier: a wait that spans midnight sees one wrap, as on the
// PC. These functions are pure; the host reads the clock.
#pragma once

#include <cstdint>

namespace zav {

inline constexpr uint64_t kMicrosPerDay = 86400ull * 1000000ull;

// Ticks since midnight for `microsOfDay` (taken modulo one day):
// 0 .. kTicksPerDay-1.
uint32_t TicksAtTimeOfDay(uint64_t microsOfDay);

// Microseconds from `microsOfDay` until the tick count next changes (at least 1).
uint64_t MicrosToNextTick(uint64_t microsOfDay);
// Microseconds from `microsOfDay` until the tick count has changed `ticks`
// times (0 counts as 1); past midnight the count goes on into the next day.
uint64_t MicrosToTicksAhead(uint64_t microsOfDay, uint32_t ticks);

}  // namespace zav
