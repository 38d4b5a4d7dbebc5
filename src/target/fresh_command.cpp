#include "target/fresh_command.h"

#include <cstring>

#include "context/control_codes.h"
#include "platform/host.h"
#include "serial/serial_driver.h"
#include "serial/timer_keys.h"
#include "shell/arguments.h"
#include "shell/console.h"
#include "target/loader_exchange.h"

namespace zav {

namespace {

constexpr uint16_t kRestartPauseTicks = 3;
constexpr double kMicrosPerCount = 1.0;
constexpr int kFreshAnswerLines = 3;

// DTR low and high again, break and CR: a fresh sign-on. Reports and returns
// false when no prompt follows.
bool RestartLoader(Zav& zav) {
  ClearDtr(zav);
  SetDtr(zav);
  SendBreak(zav);
  WaitTicks(zav, kRestartPauseTicks);
  PortWriteByte(zav, CR);
  ReplyBuffer reply;
  if (WaitForPrompt(zav, reply, kShortTimeoutTicks)) return true;
  ReportTargetUnreachable(zav);
  return false;
}

}  // namespace

uint16_t WaitCountTicks(int32_t waitCount) {
  const double seconds = waitCount * kMicrosPerCount / 1e6;
  // Rounded half away from zero, as lround does, without the maths library
  // that would otherwise be loaded at every start for this one call.
  const double ticks = seconds * kTicksPerSecond;
  return static_cast<uint16_t>(static_cast<long>(ticks + (ticks < 0 ? -0.5 : 0.5)));
}

int16_t FreshCommand(Zav& zav) {
  if (zav.target.partModel == 0) {
    ConsoleWrite(zav, "   FRESHNESS is not supported on this Target Device");
    return 0;
  }
  if (!RestartLoader(zav)) return 0;
  if (zav.args.count >= 1) {
    const int32_t waitCount = ParseDecimalLong(zav.args.Arg(1));
    if (waitCount <= 0) {
      ConsoleWrite(zav, "   Wait_Count must be greater than 0.");
      return 0;
    }
    WaitTicks(zav, WaitCountTicks(waitCount));
  }
  SendLine(zav, "N");
  SendLine(zav, "FRESH");
  // Each line replaces the one before; the third carries the answer.
  TargetLine line{};
  for (int i = 0; i < kFreshAnswerLines; ++i) ReadTargetLine(zav, line);
  if (std::strstr(line.data(), "POWER DOWN TO MAINTAIN FRESHNESS") != nullptr) {
    ConsoleWrite(zav, line.data());
    return 1;
  }
  ConsoleWrite(zav, "   Part did not go into freshness");
  return 0;
}

}  // namespace zav
