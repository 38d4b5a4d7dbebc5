// The target preparation the dispatcher runs before each command flagged
// NEEDS_TARGET, and the installation of the target's seams into the context.
//
// Every target command starts a new loader dialogue: wake the loader, identify
// the part from its sign-on, empty the ring, and (except for LOCK, PUT_PORT
// and UNLOCK, which must work on a locked part) read the registers afresh.
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// Prepares the part for the command at table `position`. Returns false to
// refuse the command: no answer to the wake-up, or a part that reports itself
// locked. A part that is not identified is reported ("\n   This part is not a
// QZ8300/1/2 or /4." "\n   Use Terminal Mode and do everything manually.")
// and the command goes on.
bool PrepareTarget(Zav& zav, int16_t position);

// Sets zav.seams.prepareTarget and zav.seams.writePesBeforeCommand.
void InstallTargetSeams(Zav& zav);

}  // namespace zav
