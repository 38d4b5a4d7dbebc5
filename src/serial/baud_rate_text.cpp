/*
 * Formats a divisor's baud rate as text, with two truncated decimals when 115200 does not divide
 * evenly.
 */
#include "serial/baud_rate_text.h"

#include <cstdio>

namespace zav {

std::string FormatBaudRate(uint16_t divisor) {
  const long q = 115200L / divisor;
  const long r = 115200L % divisor;
  char text[24];
  if (r == 0) {
    std::snprintf(text, sizeof text, "%8ld", q);
  } else {
    // Long division, truncated after two decimals.
    const long first = (r * 10) / divisor;
    const long r1 = (r * 10) % divisor;
    const long second = (r1 * 10) / divisor;
    std::snprintf(text, sizeof text, "%5ld.%ld%ld", q, first, second);
  }
  return text;
}

}  // namespace zav
