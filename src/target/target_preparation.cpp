/*
 * Carries out the target hooks. Before a target command it wakes the loader, identifies the part
 * from its sign-on text and empties the receive ring. It then rereads the registers unless the
 * command's row skips that. The TargetPreparation methods only forward to the free functions, and
 * InstallTargetHooks places one in the context.
 */
#include "target/target_preparation.h"

#include "serial/serial_driver.h"
#include "shell/console.h"
#include "target/loader_exchange.h"
#include "target/memory_map.h"
#include "target/part_identity.h"
#include "target/register_model.h"

namespace zav {

bool PrepareTarget(Zav& zav, const CommandEntry& row) {
  ReplyBuffer signOn;
  if (!WakeTarget(zav, signOn)) return false;
  // An unidentified part is only warned about; preparation still goes on.
  if (!IdentifyPart(zav.target, signOn.c_str())) {
    ConsoleWrite(zav, "\n   This part is not a QZ8300/1/2 or /4.");
    ConsoleWrite(zav, "\n   Use Terminal Mode and do everything manually.");
  }
  RingReset(zav);
  if (row.flags & SKIPS_REGISTER_READ) return true;
  // Only a -1 from the register read refuses the command.
  return ReadRegisters(zav) != -1;
}

bool TargetPreparation::PrepareTarget(Zav& zav, const CommandEntry& row) {
  return zav::PrepareTarget(zav, row);
}

void TargetPreparation::WritePesBeforeCommand(Zav& zav) {
  zav::WritePesBeforeCommand(zav);
}

void InstallTargetHooks(Zav& zav) {
  zav.targetHooks = std::make_unique<TargetPreparation>();
}

}  // namespace zav
