#include "serial/timer_keys.h"

#include <gtest/gtest.h>

#include "support/fake_host.h"

namespace zav {
namespace {

constexpr double kTickMicros = 1e6 / kTicksPerSecond;

struct ElapsedCase {
  uint32_t start;
  uint32_t now;
  uint16_t elapsed;
};

TEST(TimerElapsed, CountsTicksWithTheMidnightRule) {
  const ElapsedCase cases[] = {
      {100, 100, 0},
      {100, 105, 5},
      {0xFFFF, 0x10002, 3},  // a carry into the high word is no midnight
      {0, 0xFFFF, 0xFFFF},
      {0, 0x10000, 0},  // the result keeps 16 bits
      // The count went back: 1800AFh is added, one less than a day's ticks,
      // so a wait over midnight reads one tick short.
      {0x1800AE, 3, 4},
      {0x1800AF, 0, 0},
      {0x1800A0, 0x20, 0x2F},
  };
  for (const ElapsedCase& c : cases) {
    EXPECT_EQ(ElapsedTicksBetween(c.start, c.now), c.elapsed)
        << std::hex << "start " << c.start << " now " << c.now;
  }
}

TEST(WaitTicks, LastsBetweenNMinusOneAndNTickPeriods) {
  // Started just after a tick, part of the first period is already gone.
  for (uint64_t intoTick : {0ull, 1000ull, 30000ull, 54000ull}) {
    uint64_t start = static_cast<uint64_t>(1000 * kTickMicros) + 1 + intoTick;
    FakeHost host(start);
    Zav zav(host);
    EXPECT_EQ(WaitTicks(zav, 3), 3);
    double lasted = static_cast<double>(host.NowMicros() - start);
    EXPECT_GT(lasted, 2 * kTickMicros - 1) << intoTick;
    EXPECT_LE(lasted, 3 * kTickMicros + 1) << intoTick;
  }
}

TEST(WaitTicks, ZeroReturnsAtOnce) {
  FakeHost host;
  Zav zav(host);
  uint64_t before = host.NowMicros();
  EXPECT_EQ(WaitTicks(zav, 0), 0);
  EXPECT_EQ(host.NowMicros(), before);
  EXPECT_EQ(host.IdleCalls(), 0u);
}

// A clock whose count passes midnight a few ticks after the test starts and
// wraps exactly at 1800B0h, as the BIOS count does.
class MidnightHost : public FakeHost {
 public:
  explicit MidnightHost(uint32_t startTicks)
      : startTicks_(startTicks), fakeStart_(FakeHost::Ticks()) {}
  uint32_t Ticks() override { return (startTicks_ + TrueTicks()) % kTicksPerDay; }
  uint32_t TrueTicks() { return FakeHost::Ticks() - fakeStart_; }

 private:
  uint32_t startTicks_;
  uint32_t fakeStart_;
};

TEST(WaitTicks, AWaitOverMidnightEndsWithinOneTick) {
  for (uint32_t start : {0x1800ACu, 0x1800AEu, 0x1800AFu}) {
    for (uint16_t n : {1, 5, 40}) {
      MidnightHost host(start);
      Zav zav(host);
      WaitTicks(zav, n);
      EXPECT_GE(host.TrueTicks(), n) << std::hex << start << " " << n;
      EXPECT_LE(host.TrueTicks(), n + 1u) << std::hex << start << " " << n;
    }
  }
}

TEST(WaitTicks, ReplacesTheSharedStartValue) {
  FakeHost host;
  Zav zav(host);
  TimerStart(zav);
  WaitTicks(zav, 2);
  WaitTicks(zav, 4);
  EXPECT_EQ(TimerElapsed(zav), 4);
}

struct PeekCase {
  const char* keys;
  int16_t (*peek)(Zav&);
  int16_t result;
  int nextKey;  // the first key left afterwards, -1 for none
};

TEST(KeyPeeks, TakeOnlyTheirKeyAndOnlyWhenItIsFirst) {
  const PeekCase cases[] = {
      {"", PeekCtrlS, 0, -1},       {"\x13", PeekCtrlS, 1, -1}, {"\x13x", PeekCtrlS, 1, 'x'},
      {"a\x13", PeekCtrlS, 0, 'a'},  // a ctrl-S behind another key waits its turn
      {"\x03", PeekCtrlS, 0, 0x03}, {"\x03", PeekCtrlC, 1, -1}, {"b\x03", PeekCtrlC, 0, 'b'},
      {"\x13", PeekCtrlC, 0, 0x13},
  };
  for (const PeekCase& c : cases) {
    FakeHost host;
    Zav zav(host);
    host.QueueKeys(c.keys);
    EXPECT_EQ(c.peek(zav), c.result) << ::testing::PrintToString(c.keys);
    EXPECT_EQ(host.PeekKey(), c.nextKey) << ::testing::PrintToString(c.keys);
  }
}

}  // namespace
}  // namespace zav
