// The one program-wide timer start value.
#pragma once

#include <cstdint>

namespace zav {

struct TickTimer {
  uint32_t start = 0;  // tick count at the last TimerStart
};

}  // namespace zav
