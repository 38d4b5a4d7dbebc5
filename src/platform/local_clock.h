// Readings of this machine's clocks.
#pragma once

#include <cstdint>

#include "platform/host.h"

namespace zav {

// Microseconds since local midnight (local time zone, from the real-time clock).
uint64_t LocalMicrosOfDay();

// The local date and time, with hundredths of a second.
LocalDateTime LocalNow();

// Seconds since 1970 (UTC).
int64_t CalendarSeconds();

// Monotonic microseconds since an arbitrary start; never goes back.
uint64_t MonotonicMicros();

}  // namespace zav
