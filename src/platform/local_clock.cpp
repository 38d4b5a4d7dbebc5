/*
 * Reads the machine's clocks and turns each reading into the form the callers want. Each local
 * reading takes one real-time sample and splits it into local calendar fields plus its
 * nanoseconds, from which either microseconds since midnight or a date and time with hundredths
 * are derived; calendar seconds and monotonic microseconds are read directly.
 */
#include "platform/local_clock.h"

#include <time.h>

namespace zav {

namespace {

struct LocalReading {
  struct tm fields;
  long nanos;
};

// One clock_gettime call feeds both the broken-down fields and the nanoseconds, so the second and
// its fraction always belong to the same instant.
LocalReading ReadLocal() {
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  LocalReading reading{};
  ::localtime_r(&now.tv_sec, &reading.fields);
  reading.nanos = now.tv_nsec;
  return reading;
}

}  // namespace

uint64_t LocalMicrosOfDay() {
  LocalReading r = ReadLocal();
  // A leap second (tm_sec 60) is folded into the last second of its minute.
  uint64_t second = r.fields.tm_sec > 59 ? 59 : static_cast<uint64_t>(r.fields.tm_sec);
  uint64_t seconds = static_cast<uint64_t>(r.fields.tm_hour) * 3600 +
                     static_cast<uint64_t>(r.fields.tm_min) * 60 + second;
  // For 10:00:01.5, seconds is 36001 and the result is 36001 * 1000000 + 500000000 / 1000 =
  // 36001500000.
  return seconds * 1000000 + static_cast<uint64_t>(r.nanos) / 1000;
}

LocalDateTime LocalNow() {
  LocalReading r = ReadLocal();
  LocalDateTime t{};
  t.year = r.fields.tm_year + 1900;
  t.month = r.fields.tm_mon + 1;
  t.day = r.fields.tm_mday;
  t.hour = r.fields.tm_hour;
  t.minute = r.fields.tm_min;
  t.second = r.fields.tm_sec > 59 ? 59 : r.fields.tm_sec;
  // Truncates, so 987654321 ns gives 98 hundredths, never 99 or 100.
  t.hundredths = static_cast<int>(r.nanos / 10000000);
  return t;
}

int64_t CalendarSeconds() {
  return static_cast<int64_t>(::time(nullptr));
}

uint64_t MonotonicMicros() {
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
}

}  // namespace zav
