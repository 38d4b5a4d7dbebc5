// Elapsed time in BIOS ticks, tick waits, and the keyboard routines.
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

void TimerStart(Zav& zav);
// Ticks since TimerStart, 16 bits; a count that went back (midnight) has
// 1800AFh added first.
uint16_t TimerElapsed(Zav& zav);
// Waits n ticks without spinning; returns the elapsed count.
uint16_t WaitTicks(Zav& zav, uint16_t n);

uint8_t ReadKey(Zav& zav);
int16_t KeyAvailable(Zav& zav);
// When the first waiting key is ctrl-S (ctrl-C), take it and return 1.
int16_t PeekCtrlS(Zav& zav);
int16_t PeekCtrlC(Zav& zav);

}  // namespace zav
