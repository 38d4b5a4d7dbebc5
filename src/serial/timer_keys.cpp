/*
 * Counts time in host ticks from one shared start value and builds every wait on it: DeadlineAfter
 * restarts that value through TimerStart, which first lets pending port output leave, then
 * DeadlinePassed and IdleUntil compare TimerElapsed with the deadline. The key routines wrap the
 * host's key queue.
 */
#include "serial/timer_keys.h"

#include "context/control_codes.h"
#include "serial/serial_driver.h"

namespace zav {

namespace {

int16_t TakeKeyIfFirst(Zav& zav, uint8_t key) {
  if (zav.host.PeekKey() != key) return 0;
  zav.host.ReadKey();
  return 1;
}

}  // namespace

void TimerStart(Zav& zav) {
  // A device failure means nothing more is sent; the wait that follows then
  // simply times out, and the caller reports that.
  if (zav.port.device) WaitUntilSent(zav);
  zav.timer.start = zav.host.Ticks();
}

uint16_t ElapsedTicksBetween(uint32_t start, uint32_t now) {
  // Example: start 1800AEh and now 2 just after midnight give 2 + 1800AFh - 1800AEh = 3 ticks.
  if (now < start) now += kMidnightCorrection;
  return static_cast<uint16_t>(now - start);
}

uint16_t TimerElapsed(Zav& zav) {
  return ElapsedTicksBetween(zav.timer.start, zav.host.Ticks());
}

TickDeadline DeadlineAfter(Zav& zav, uint16_t ticks) {
  TimerStart(zav);
  return TickDeadline{ticks};
}

bool DeadlinePassed(Zav& zav, TickDeadline deadline) {
  return TimerElapsed(zav) >= deadline.ticks;
}

void IdleUntil(Zav& zav, TickDeadline deadline) {
  const uint16_t elapsed = TimerElapsed(zav);
  if (elapsed >= deadline.ticks) return;
  // Idle may return early on a byte or key, so callers loop on DeadlinePassed; the remaining count
  // here is never zero.
  zav.host.Idle(static_cast<uint16_t>(deadline.ticks - elapsed));
}

uint16_t WaitTicks(Zav& zav, uint16_t n) {
  const TickDeadline deadline = DeadlineAfter(zav, n);
  while (!DeadlinePassed(zav, deadline)) IdleUntil(zav, deadline);
  return TimerElapsed(zav);
}

uint8_t ReadKey(Zav& zav) {
  return zav.host.ReadKey();
}

int16_t KeyAvailable(Zav& zav) {
  return zav.host.KeyAvailable() ? 1 : 0;
}

int16_t PeekCtrlS(Zav& zav) {
  return TakeKeyIfFirst(zav, CTRL_S);
}

int16_t PeekCtrlC(Zav& zav) {
  return TakeKeyIfFirst(zav, CTRL_C);
}

}  // namespace zav
