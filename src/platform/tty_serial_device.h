// Serial devices of this machine: UARTs, USB serial adapters and
// pseudo-terminals, opened as the PC's COM port.
//
// Principles of operation. The device is opened non-blocking and put in raw
// mode, 8 data bits, no parity, 2 stop bits, with every translation and every
// flow control of the terminal driver off: the program does its own XON/XOFF.
// The speed is 115200 / divisor for any divisor 1-65535; rates the terminal
// interface has no name for are set as exact custom rates.
//
// The settings found at open are put back when the device is closed, and on
// every way out of the program (`SavedTtySettings`).
//
// A reader thread per device waits on the descriptor and on a wake-up pipe.
// It reads what has arrived and hands it to the sink one byte at a time. When
// the sink refuses a byte (the receive ring is full) the thread keeps that
// byte and the rest of what it read, reads nothing more from the descriptor
// (so the terminal driver's buffer fills and the sender is held up by it), and
// waits for `ResumeReceiving` before offering the same byte again.
//
// An adapter that disappears (hang-up, EIO, ENXIO) ends the reader thread and
// sets `Failure()`; from then on every call returns false at once, so the
// program never hangs on a device that is gone.
//
// Writing. A write that the device does not take (its buffer full) waits in
// poll, watching ctrl-break, with a deadline: when the device takes no byte
// for 2 s plus the time its 4096-character buffer needs at the port's speed,
// it has stopped (a pty whose other side stops reading, a line held up for
// good), and the write fails: `Failure()` says "write timed out, ...". A
// ctrl-break makes a blocked write or drain return false at once without a
// failure; the caller's next poll point raises the break. `Drain` waits in the
// same way while the terminal driver's output queue empties.
//
// Modem lines that the device does not have (a pty has none, some adapters
// lack OUT1/OUT2) are recorded and the refusal is ignored. HUPCL stays as the
// user set it: with it, closing lowers DTR; without it, DTR stays where the
// program left it.
#pragma once

#include <memory>
#include <string>

#include "platform/break_signal.h"
#include "platform/serial_device.h"

namespace zav {

// Opens `path` as a serial device at divisor 12 (9600 baud), DTR and RTS as
// the device had them. nullptr with `error` set (the system's reason, e.g.
// "No such file or directory") when the path cannot be opened or is not a
// terminal device. Blocked writes return at a ctrl-break of `breaks` (none
// watched when null).
std::unique_ptr<SerialDevice> OpenTtySerialDevice(const std::string& path, std::string& error,
                                                  BreakSignal* breaks = nullptr);

// True when `path` is a serial port with UART hardware behind it (the driver
// reports a known UART type). False for missing paths, ptys, and the
// placeholder /dev/ttyS ports that the kernel creates without hardware.
bool IsRealUartDevice(const std::string& path);

}  // namespace zav
