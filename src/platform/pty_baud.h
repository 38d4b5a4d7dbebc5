// Reading a terminal's speed exactly, also for rates without a name of their
// own; kept apart because its kernel header clashes with <termios.h>.
#pragma once

#include <cstdint>

namespace zav {

// The output speed set on terminal `fd` in bits per second, or 0 when it
// cannot be read.
uint32_t ReadTerminalBaudRate(int fd);

}  // namespace zav
