// zav --list-ports: the machine's serial ports and what COM1 to COM4 map to.
//
//   Serial ports:
//     /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0
//         -> /dev/ttyUSB0, driver ftdi_sio, USB 0403:6001, serial A10K1234, FTDI FT232R USB UART
//     /dev/ttyS0
//         driver serial8250
//   COM ports:
//     COM1  ZAV_COM1=/dev/pts/5
//     COM2  /dev/ttyS1 (no ZAV_COM2: the machine's own serial port)
//     COM3  not mapped (set ZAV_COM3)
#pragma once

#include <string>
#include <vector>

#include "context/zav.h"
#include "platform/serial_port_list.h"

namespace zav {

// The listing for `ports`, with the port map as the environment of
// zav.host sets it.
std::string FormatPortList(Zav& zav, const std::vector<SerialPortEntry>& ports);

// Prints the listing of this machine's ports on `host`; returns the exit status (0).
int ListPorts(Host& host);

}  // namespace zav
