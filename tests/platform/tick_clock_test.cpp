#include "platform/tick_clock.h"

#include <gtest/gtest.h>

#include "platform/host.h"

namespace zav {
namespace {

constexpr uint64_t kSecond = 1000000;

TEST(TickClockTest, TicksFollowTheTimeOfDay) {
  struct Case {
    uint64_t micros;
    uint32_t ticks;
  };
  const Case cases[] = {
      {0, 0},
      {54924, 0},  // the first tick lasts 1/18.2065 s
      {54926, 1},
      {kSecond, 18},                  // 18.2065 ticks a second
      {3600 * kSecond, 65543},        // one hour: 65543.3
      {43200 * kSecond, 786520},      // noon: half of 1800B0h
      {kMicrosPerDay - 1, 0x1800AF},  // the last tick of the day
      {kMicrosPerDay, 0},             // midnight: back to 0
      {kMicrosPerDay + kSecond, 18},  // the next day counts afresh
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TicksAtTimeOfDay(c.micros), c.ticks) << c.micros;
  }
}

TEST(TickClockTest, CountNeverExceedsTheDayAndRisesByOne) {
  // Across the whole last minute of the day the count rises one at a time and
  // reaches 1800AFh at most, then 0 at midnight: one wrap, never two.
  uint32_t previous = TicksAtTimeOfDay(kMicrosPerDay - 60 * kSecond);
  for (uint64_t t = kMicrosPerDay - 60 * kSecond; t <= kMicrosPerDay; t += 1000) {
    uint32_t now = TicksAtTimeOfDay(t);
    EXPECT_LT(now, kTicksPerDay);
    if (t < kMicrosPerDay) {
      EXPECT_TRUE(now == previous || now == previous + 1) << t;
    } else {
      EXPECT_EQ(now, 0u);
    }
    previous = now;
  }
}

TEST(TickClockTest, TicksAheadEndExactlyWhereTheCountHasMovedThatOften) {
  const uint64_t starts[] = {
      0, 1, 54925, 999999, 3600 * kSecond + 12345, kMicrosPerDay - 40000, kMicrosPerDay - 1};
  // Past midnight the count starts again from 0: the wait goes on into the next day.
  auto after = [](uint32_t ticks, uint32_t moves) { return (ticks + moves) % kTicksPerDay; };
  for (uint64_t start : starts) {
    for (uint32_t ahead : {1u, 2u, 18u, 400u}) {
      uint64_t wait = ahead == 1 ? MicrosToNextTick(start) : MicrosToTicksAhead(start, ahead);
      ASSERT_GE(wait, 1u) << start;
      uint32_t before = TicksAtTimeOfDay(start);
      EXPECT_EQ(TicksAtTimeOfDay(start + wait - 1), after(before, ahead - 1))
          << start << " " << ahead;
      EXPECT_EQ(TicksAtTimeOfDay(start + wait), after(before, ahead)) << start << " " << ahead;
    }
    EXPECT_EQ(MicrosToTicksAhead(start, 0), MicrosToNextTick(start)) << start;
  }
}

}  // namespace
}  // namespace zav
