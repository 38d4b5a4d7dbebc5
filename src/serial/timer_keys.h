// Elapsed time in BIOS ticks, tick waits, and the keyboard routines.
//
// Principles of operation. Every time in the program is a count of BIOS ticks
// (about 55 ms), read from the host. There is one program-wide start value
// (zav.timer): every TimerStart, including the one inside WaitTicks, replaces
// it for all users. Waits are loops over the tick count that call IdleUntil
// on every pass that found the time not yet up, so they block instead of
// spinning, and wake at their deadline rather than at every tick.
//
// TimerStart first lets everything already sent on the open port cross the
// line (WaitUntilSent), so that a reply time-out (and every tick wait) is
// counted from the moment the request has left the wire, while a long send is
// not slowed by a wait after every byte.
//
// The keyboard routines look at the host's key queue: PC key codes, extended
// keys as 0 followed by the scan code.
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// The tick count runs from 0 to 1800AFh and starts again at midnight; an
// elapsed count that sees it go back adds this (one less than a day's ticks).
inline constexpr uint32_t kMidnightCorrection = 0x1800AF;

// Lets the open port's pending output cross the line, then remembers the
// tick count. Throws CtrlBreak.
void TimerStart(Zav& zav);
// Ticks since TimerStart, 16 bits; a count that went back (midnight) has
// 1800AFh added first.
uint16_t TimerElapsed(Zav& zav);
// The same rule on given counts: the low 16 bits of `now` - `start`, with
// 1800AFh added to `now` when it is below `start`.
uint16_t ElapsedTicksBetween(uint32_t start, uint32_t now);
// The end of a wait, counted as every time in the program: `ticks` after the
// program-wide start value of TimerStart. The one deadline of every wait.
struct TickDeadline {
  uint16_t ticks = 0;
};

// TimerStart, and the deadline `ticks` from then.
TickDeadline DeadlineAfter(Zav& zav, uint16_t ticks);
// True once TimerElapsed has reached the deadline.
bool DeadlinePassed(Zav& zav, TickDeadline deadline);
// Blocks until the deadline, a received byte, a key or another host event,
// without waking at the ticks between; returns at once when it has passed.
// Throws CtrlBreak.
void IdleUntil(Zav& zav, TickDeadline deadline);

// Waits n ticks without spinning (TimerStart, then until TimerElapsed >= n);
// returns the elapsed count. WaitTicks 0 returns at once. Throws CtrlBreak.
uint16_t WaitTicks(Zav& zav, uint16_t n);

// Waits for a key and returns its code (0 for the first half of an extended
// key, whose scan code the next call returns).
uint8_t ReadKey(Zav& zav);
// Nonzero when a key is waiting.
int16_t KeyAvailable(Zav& zav);
// When the first waiting key is ctrl-S (13h), resp. ctrl-C (03h), take it and
// return 1; otherwise leave the keys alone and return 0.
int16_t PeekCtrlS(Zav& zav);
int16_t PeekCtrlC(Zav& zav);

}  // namespace zav
