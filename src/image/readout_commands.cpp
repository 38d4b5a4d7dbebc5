/*
 * Both commands leave argument parsing, output and retries to MemoryReadout and return its 0 or 1
 * result unchanged.
 */
#include "image/readout_commands.h"

#include "image/memory_readout.h"

namespace zav {

int16_t DisplayCommand(Zav& zav) {
  return MemoryReadout(zav, ReadoutDisplay);
}

int16_t DumpCommand(Zav& zav) {
  return MemoryReadout(zav, ReadoutDump);
}

}  // namespace zav
