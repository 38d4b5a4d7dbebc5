// FRESH: putting the part into freshness storage mode.
//
// Principles of operation. The loader is restarted from scratch (DTR
// dropped and raised, a break and a CR), because freshness mode must be
// asked for right after a sign-on. After an optional delay, "N" and "FRESH"
// go out back to back; the part answers with three lines, the last of them
// "POWER DOWN TO MAINTAIN FRESHNESS", and then sleeps until the next restart.
//
// Wait_Count delay. The delay was a counting loop whose length depended on
// the speed of the PC. Here it keeps its meaning (a longer count waits
// longer) but is a wait, not a spin: one count is one microsecond, rounded
// to the nearest timer tick, and the host idles meanwhile. The largest count
// (2147483647) waits about 36 minutes; ctrl-break ends the wait.
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// Ticks the delay of `waitCount` (at least 1) lasts: waitCount microseconds,
// rounded to the nearest tick.
uint16_t WaitCountTicks(int32_t waitCount);

// FRESH [Wait_Count]: models other than 0. Prints the part's last line as
// received (ending in LF) and returns 1 when it went into freshness mode.
// Returns 0 with a message otherwise: model 0 ("   FRESHNESS is not supported
// on this Target Device"), no prompt after the restart (the three-part
// communication message), a Wait_Count of 0 or less, read as a signed decimal
// number ("   Wait_Count must be greater than 0."), or no freshness line
// ("   Part did not go into freshness").
int16_t FreshCommand(Zav& zav);

}  // namespace zav
