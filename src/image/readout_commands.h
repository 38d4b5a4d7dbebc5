// DISPLAY and DUMP: target memory as hex and ASCII lines, or as Intel HEX
// records, on the console or into a file (">file").
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// DISPLAY [from [to]] [>file]: MemoryReadout with ReadoutDisplay.
int16_t DisplayCommand(Zav& zav);
// DUMP [from [to]] [>file]: MemoryReadout with ReadoutDump.
int16_t DumpCommand(Zav& zav);

}  // namespace zav
