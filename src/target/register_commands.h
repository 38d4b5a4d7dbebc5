// READ, WRITE and MCON: showing and changing the part's registers.
//
// Each runs after the target preparation, so the TargetInfo mirror is fresh.
// WRITE and MCON change the part but not the mirror; the next command's
// register read brings it up to date.
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// READ: the reported registers in the order MCON, RPCTL, MSL, CRC, CALIB,
// RAR, RCR, RTR (model 0: MCON only). Returns 1.
int16_t ReadCommand(Zav& zav);
// WRITE register_name value: sends "W %X" (model 0, MCON only) or
// "W NAME %X" for a register the last read reported. Returns 1 once the line
// was sent, 0 for a bad number or "   Invalid Register Requested".
int16_t WriteCommand(Zav& zav);
// MCON value: model 0 only; sends "W %X". Returns 1 once sent, else 0.
int16_t MconCommand(Zav& zav);

}  // namespace zav
