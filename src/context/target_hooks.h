// What the dispatcher asks of the target layer around each command.
//
// The shell sits below the target layer, so it reaches the loader exchange
// only through this interface. The target layer implements it and the wiring
// installs it in the context; while none is installed, commands run without
// any target preparation or PES write.
#pragma once

#include "context/command_entry.h"

namespace zav {

struct Zav;

class TargetHooks {
 public:
  virtual ~TargetHooks() = default;

  // Runs for a row flagged NEEDS_TARGET once the dispatcher's checks passed,
  // before the line is logged and the handler runs. Wakes the loader (break
  // and carriage return, up to four attempts), identifies the part from its
  // sign-on, empties the receive ring and, unless the row is flagged
  // SKIPS_REGISTER_READ, reads the registers afresh into zav.target. Returns
  // false to refuse the command after the reason has been shown (no answer to
  // the wake-up, a part that reports itself locked); a part that is not
  // identified is reported and the command goes on.
  virtual bool PrepareTarget(Zav& zav, const CommandEntry& row) = 0;

  // Runs before every command that passed the checks (and the preparation,
  // where the row asks for one), whatever its flags: while PES is on, writes
  // the PES bit of MCON to the part. Nothing is sent while PES is off.
  virtual void WritePesBeforeCommand(Zav& zav) = 0;
};

}  // namespace zav
