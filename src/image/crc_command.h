// CRC: the part's CRC16 over a range of its memory.
//
// Wire example (host > part, part > host):
//   > "C 0 3FFF" CR
//   < "C 0 3FFF" CR LF "CRC = 1D0F" CR LF ">"
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// CRC [from_address [to_address]]: addresses as ParseAddressRange takes them
// (defaults 0 and rangeEnd). Sends "C %X %X", waits the long time-out and
// prints "   crc = %4.4X" with the value after "CRC =" in the answer.
// Returns 1 then; 0 on a model-0 part with loader 1.2 ("   CRC is not
// supported on this Target Device"), for refused addresses, without a prompt,
// without "CRC =" in the answer (no message) or without digits after it
// ("   Unable to calculate CRC value").
int16_t CrcCommand(Zav& zav);

}  // namespace zav
