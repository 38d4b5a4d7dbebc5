// FILL, LOCK, UNLOCK and MODEM: one-line jobs for the part's loader.
//
// Principles of operation. Each handler runs after the target preparation:
// the loader has just signed on and (except before LOCK and UNLOCK, which
// must work on a locked part) the register mirror is fresh. A handler sends
// one command line and waits for the prompt; a missing prompt is reported by
// the wait itself and does not change the result, because the line has gone
// out and only the next command's wake-up can tell what the part did with it.
//
// keyEntered (set by KEY) is cleared by LOCK and UNLOCK; LOCK on a model-0
// part warns when no key was entered since the last lock or unlock.
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// FILL value [from_address [to_address]]: sends "F %X %X %X" (value as
// converted, up to FFFF; from defaults to 0, to to rangeEnd) and waits the
// long time-out. Returns 1 once the line was sent; 0 without a value
// ("   The fill value must be entered"), for a number that does not convert,
// or for from above to ("   Beginning address is greater than the ending
// address."), in which cases nothing is sent.
int16_t FillCommand(Zav& zav);

// LOCK: sends "Z" (after "\n   CAUTION: Encryption Key has not been
// entered\n" on model 0 when no key was entered), clears keyEntered.
// Always returns 1.
int16_t LockCommand(Zav& zav);

// UNLOCK: sends "U", waits the long time-out, clears keyEntered. Always
// returns 1.
int16_t UnlockCommand(Zav& zav);

// MODEM [ON | OFF]: only on models other than 0 with loader version 0.1.
// Sends "M" (the part toggles the modem bit, bit 1 of CRC) when the asked
// state differs from the mirrored one; no argument toggles. Returns 1, or 0
// when refused ("   MODEM is not supported on this Target Device") or for an
// illegal word.
int16_t ModemCommand(Zav& zav);

}  // namespace zav
