#include "target/target_preparation.h"

#include "serial/serial_driver.h"
#include "shell/console.h"
#include "target/loader_exchange.h"
#include "target/memory_map.h"
#include "target/part_identity.h"
#include "target/register_model.h"

namespace zav {

namespace {

// These reach their handlers without a register read, so they work on a
// locked part.
bool SkipsRegisterRead(int16_t position) {
  return position == POS_LOCK || position == POS_PUT_PORT || position == POS_UNLOCK;
}

}  // namespace

bool PrepareTarget(Zav& zav, int16_t position) {
  ReplyBuffer signOn;
  if (!WakeTarget(zav, signOn)) return false;
  if (!IdentifyPart(zav.target, signOn.c_str())) {
    ConsoleWrite(zav, "\n   This part is not a QZ8300/1/2 or /4.");
    ConsoleWrite(zav, "\n   Use Terminal Mode and do everything manually.");
  }
  RingReset(zav);
  if (SkipsRegisterRead(position)) return true;
  return ReadRegisters(zav) != -1;
}

void InstallTargetSeams(Zav& zav) {
  zav.seams.prepareTarget = [](Zav& z, int16_t position) { return PrepareTarget(z, position); };
  zav.seams.writePesBeforeCommand = [](Zav& z) { WritePesBeforeCommand(z); };
}

}  // namespace zav
