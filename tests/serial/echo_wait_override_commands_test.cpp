/*
 * Runs the WAIT and OVERRIDE handlers on a fake host and checks their results, the text they print
 * and how far the host's clock and tick count moved. WAIT pauses for a number of timer ticks and
 * ends early on a key, which it takes. OVERRIDE sets, clears or flips zav.shell.dtrOverride.
 */
#include "serial/echo_wait_override_commands.h"

#include <gtest/gtest.h>

#include "serial/serial_fixture.h"
#include "serial/timer_keys.h"

namespace zav {
namespace {

// Microseconds per timer tick, cut to a whole number, used to time WAIT against scheduled keys.
constexpr uint64_t kTickMicros = static_cast<uint64_t>(1e6 / kTicksPerSecond);

class PortCommandsTest : public ::testing::Test {
 protected:
  int16_t Run(CommandHandler handler, const char* line) {
    return testing::RunHandler(zav, handler, line);
  }
  FakeHost host;
  Zav zav{host};
};

TEST_F(PortCommandsTest, WaitRefusesDelaysOutside1To16536) {
  for (const char* line :
       {"wait 0", "wait 16537", "wait -5", "wait x", "wait 65536", "wait 32768"}) {
    uint64_t before = host.NowMicros();
    // A refused delay prints its message, returns 0 and lets no time pass.
    EXPECT_EQ(Run(WaitCommand, line), 0) << line;
    EXPECT_EQ(host.TakeOutput(), "   Delay must be from 1 to 16536 units.\n") << line;
    EXPECT_EQ(host.NowMicros(), before) << line;
  }
}

TEST_F(PortCommandsTest, WaitLastsItsTicks) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"wait 18", 18}, {"wait 1", 1}, {"wait 16536", 16536}, {"wait 65537", 1}};
  for (auto [line, ticks] : cases) {
    uint32_t before = host.Ticks();
    uint64_t idlesBefore = host.IdleCalls();
    EXPECT_EQ(Run(WaitCommand, line), 1) << line;
    EXPECT_EQ(host.Ticks() - before, ticks) << line;
    // One wake-up at the deadline, none at the ticks between.
    EXPECT_EQ(host.IdleCalls() - idlesBefore, 1u) << line;
    EXPECT_EQ(host.TakeOutput(), "") << line;
  }
}

TEST_F(PortCommandsTest, AKeyEndsWaitAndIsUsedUp) {
  uint64_t start = host.NowMicros();
  host.ScheduleKey(start + 10 * kTickMicros, 'k');
  EXPECT_EQ(Run(WaitCommand, "wait 100"), 1);
  uint64_t lasted = host.NowMicros() - start;
  EXPECT_GE(lasted, 10 * kTickMicros);
  // The key is due after 10 ticks; WAIT may take up to two more to see it, far short of the 100
  // asked for.
  EXPECT_LT(lasted, 12 * kTickMicros);
  EXPECT_EQ(KeyAvailable(zav), 0) << "the key was taken";
  // A key already waiting ends the next WAIT at once.
  host.QueueKeys("m");
  EXPECT_EQ(Run(WaitCommand, "wait 100"), 1);
  // No further time passes, and the queued key is gone afterwards.
  EXPECT_EQ(host.NowMicros() - start, lasted);
  EXPECT_EQ(host.PeekKey(), -1);
}

TEST_F(PortCommandsTest, OverrideSetsClearsAndToggles) {
  const struct {
    const char* line;
    int16_t after;
    const char* output;
  } steps[] = {
      {"override", 1, ""},     {"override", 0, ""},
      {"override on", 1, ""},  {"override on", 1, ""},
      {"override of", 0, ""},  {"override x", 0, "   Illegal option, use ON or OFF.\n"},
      {"override on", 1, ""},  {"override onn", 1, "   Illegal option, use ON or OFF.\n"},
      {"override off", 0, ""},
  };
  for (const auto& step : steps) {
    // Bare OVERRIDE flips the flag and the prefix of is read as off. A bad option prints a
    // message, keeps the flag and still returns 1.
    EXPECT_EQ(Run(OverrideCommand, step.line), 1) << step.line;
    EXPECT_EQ(zav.shell.dtrOverride, step.after) << step.line;
    EXPECT_EQ(host.TakeOutput(), step.output) << step.line;
  }
}

}  // namespace
}  // namespace zav
