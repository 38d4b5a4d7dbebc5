// The one loop that waits for the part's answer: it takes received bytes from
// the ring until the caller has what it wants or the deadline passes.
//
// Principles of operation. The receive ring is filled by the device's side;
// this loop reads it byte by byte and, whenever it is empty, blocks the host
// until a byte arrives, a key is pressed or the deadline passes (no wake-up
// at every tick). A received NUL cannot be told from an empty ring and is
// never handed on. The deadline is checked after every byte too, so a part
// that keeps talking still times out.
#pragma once

#include <cstdint>
#include <functional>

#include "context/zav.h"
#include "serial/timer_keys.h"

namespace zav {

// Handed each received byte; returns true when the wait is over.
using ByteTaker = std::function<bool(uint8_t byte)>;

// Hands each received byte (0-7Fh, NULs skipped) to `take` until it returns
// true (result true) or `deadline` has passed (result false). Throws
// CtrlBreak.
bool ReceiveUntil(Zav& zav, TickDeadline deadline, const ByteTaker& take);

}  // namespace zav
