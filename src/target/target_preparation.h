// The target preparation the dispatcher runs before each command flagged
// NEEDS_TARGET, and the PES write before every command: the target layer's
// side of TargetHooks.
//
// Every target command starts a new loader dialogue: wake the loader, identify
// the part from its sign-on, empty the ring, and (except for rows flagged
// SKIPS_REGISTER_READ, which must work on a locked part) read the registers
// afresh.
#pragma once

#include "context/zav.h"

namespace zav {

// Prepares the part for the command of `row`. Returns false to refuse the
// command: no answer to the wake-up, or a part that reports itself locked. A
// part that is not identified is reported ("\n   This part is not a
// QZ8300/1/2 or /4." "\n   Use Terminal Mode and do everything manually.")
// and the command goes on.
bool PrepareTarget(Zav& zav, const CommandEntry& row);

class TargetPreparation : public TargetHooks {
 public:
  bool PrepareTarget(Zav& zav, const CommandEntry& row) override;
  void WritePesBeforeCommand(Zav& zav) override;
};

// Installs a TargetPreparation as zav.targetHooks.
void InstallTargetHooks(Zav& zav);

}  // namespace zav
