#include "serial/timer_keys.h"

namespace zav {

namespace {

constexpr uint8_t kCtrlS = 0x13;
constexpr uint8_t kCtrlC = 0x03;

int16_t TakeKeyIfFirst(Zav& zav, uint8_t key) {
  if (zav.host.PeekKey() != key) return 0;
  zav.host.ReadKey();
  return 1;
}

}  // namespace

void TimerStart(Zav& zav) {
  // A drain failure means the device is gone; the wait that follows then
  // simply times out, and the caller reports that.
  if (zav.port.device) zav.port.device->Drain();
  zav.timer.start = zav.host.Ticks();
}

uint16_t ElapsedTicksBetween(uint32_t start, uint32_t now) {
  if (now < start) now += kMidnightCorrection;
  return static_cast<uint16_t>(now - start);
}

uint16_t TimerElapsed(Zav& zav) {
  return ElapsedTicksBetween(zav.timer.start, zav.host.Ticks());
}

uint16_t WaitTicks(Zav& zav, uint16_t n) {
  TimerStart(zav);
  uint16_t elapsed = TimerElapsed(zav);
  while (elapsed < n) {
    zav.host.Idle();
    elapsed = TimerElapsed(zav);
  }
  return elapsed;
}

uint8_t ReadKey(Zav& zav) {
  return zav.host.ReadKey();
}

int16_t KeyAvailable(Zav& zav) {
  return zav.host.KeyAvailable() ? 1 : 0;
}

int16_t PeekCtrlS(Zav& zav) {
  return TakeKeyIfFirst(zav, kCtrlS);
}

int16_t PeekCtrlC(Zav& zav) {
  return TakeKeyIfFirst(zav, kCtrlC);
}

}  // namespace zav
