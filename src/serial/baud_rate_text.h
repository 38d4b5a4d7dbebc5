// The baud rate of a divisor as an 8-character text, for STATUS and the
// terminal's status line.
#pragma once

#include <cstdint>
#include <string>

namespace zav {

// 115200 / divisor (divisor 1-65535, never 0): "%8ld" when it divides evenly,
// else "%5ld." and two truncated decimals. Divisor 12 gives "    9600",
// divisor 7 gives "16457.14".
std::string FormatBaudRate(uint16_t divisor);

}  // namespace zav
