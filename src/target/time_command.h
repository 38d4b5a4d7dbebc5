// TIME: the evaluation board's QZ4471 clock chip.
//
// Principles of operation. With MCON's PES bit (bit 2) set, the chip's
// fourteen registers appear in the part's memory at 1000h-100Dh, where the
// loader's "D", "F" and "L" lines reach them like any other memory. All time
// values are packed BCD, two decimal digits per byte:
//   0 hundredths  1 seconds  2 minutes  4 hours  8 day  9 month  0Ah year
//   9 bit 7: oscillator off      0Bh bit 7: cleared while the time is read
//                                or written, set again afterwards
// Every TIME command sets the PES bit ("W MCON %x", lower-case digits) and
// reads the registers back before it looks at its argument. It leaves the
// PES bit set in the part (the next register read shows it) and
// zav.recordBuffer holding the registers.
//
// SET writes all fourteen registers in one record; on 4 July 1998 at
// 13:45:30.25 the lines are
//   > "L" CR ":0E10000025304500130000000447988C0000C6" CR ":00000001FF" CR
#pragma once

#include <cstdint>
#include <string>

#include "context/record_buffer.h"
#include "context/zav.h"
#include "platform/host.h"

namespace zav {

// Packed BCD of the number's last two decimal digits: 1998 gives 98h.
uint8_t ToBcd(int number);
// The number a packed BCD byte stands for: 45h gives 45.
int FromBcd(uint16_t bcd);

// The chip's line for the registers in `record` (cells 0 to 0Ah):
// "   QZ4471: 7/4/98 13:45:30.25\n" (month/day/year, hundredths without a
// leading zero).
std::string FormatChipLine(const RecordBuffer& record);
// The PC's line for `now`: "       PC: 7/4/98 13:45:30.25\n".
std::string FormatPcLine(const LocalDateTime& now);
// Fills `record` with the fourteen registers SET writes at 1000h for `now`:
// the time, 0 in the unused registers, the month with bit 6 set and the
// oscillator running, 8Ch in register 0Bh.
void FillClockRecord(RecordBuffer& record, const LocalDateTime& now);

// TIME off | on | read | set (at least "of", "on", "r", "s"): not on model 0
// ("   TIME command not supported on this Target Device"). Returns 1 when the
// part answered every line (SET: once its record was sent); 0 when refused,
// on a missing prompt, a failed read-back ("\n Unable to get memory data ")
// or a wrong argument ("   Argument must be one of: OFf ON Read Set").
int16_t TimeCommand(Zav& zav);

}  // namespace zav
