// Terminal controls that only Linux offers, kept apart because their kernel
// header (<asm/termbits.h>) clashes with <termios.h>.
#pragma once

#include <cstdint>

namespace zav {

// Sets input and output speed of the terminal device `fd` to exactly `baud`
// bits per second, including rates without a name of their own. Returns 0,
// or the errno of the failure.
int SetCustomBaudRate(int fd, uint32_t baud);

// Switches the UART's auxiliary outputs OUT1 and OUT2. Returns 0, or the errno
// of the failure (ENOTTY or EINVAL where the device has no such lines).
int SetAuxiliaryOutputs(int fd, bool out1, bool out2);

// True when the serial driver behind `fd` reports a known UART type (a
// placeholder port without hardware reports none; a pty is no serial port).
bool ReportsUartHardware(int fd);

}  // namespace zav
