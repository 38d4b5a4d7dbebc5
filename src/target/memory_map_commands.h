// RANGE, PARTITION, INCLUDE and PES: laying out the part's memory.
//
// RANGE changes the MCON and RPCTL mirrors; PARTITION and INCLUDE change only
// the part (the next register read shows it). PES only sets the flag that
// WritePesBeforeCommand acts on before each later command.
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// RANGE range_value: on model 0 one word, 8k or 32k, written as "W %X"; on
// other models up to three words forming one of the accepted combinations,
// written as "W MCON %X" and "W RPCTL %X". Returns 1 when the prompt came
// after the last line, 0 for refused words or a missing prompt.
int16_t RangeCommand(Zav& zav);
// PARTITION address: writes the partition index into MCON's upper nibble
// ("W %X" on model 0, "W MCON %X" otherwise). 1 when the prompt came, else 0.
int16_t PartitionCommand(Zav& zav);
// INCLUDE range: checks that the CRC range fits the code partition, then
// writes the CRC register and has the part store a CRC16 ("I"). 1 when the
// part answered "DONE", else 0.
int16_t IncludeCommand(Zav& zav);
// PES [ON | OFF]: sets, clears or toggles pesOn (not on model 0). Returns 1,
// 0 when refused.
int16_t PesCommand(Zav& zav);

}  // namespace zav
