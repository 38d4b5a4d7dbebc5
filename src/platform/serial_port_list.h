// The serial ports of this machine, as a user would pick one.
//
// Principles of operation. Nothing is opened (opening a port would pulse DTR
// on whatever hangs on it): everything comes from the file system. The stable
// names under <dev>/serial/by-id come first, each with the device it leads
// to; then USB serial devices (ttyUSB*, ttyACM*) that have no such name, then
// the ttyS ports with UART hardware behind them. For each, the kernel's view
// under <sys>/class/tty/NAME: the driver, and for USB devices the vendor and
// product numbers, serial number, maker and product name of the USB device
// the port belongs to. The roots are parameters so that tests can lay out a
// tree of their own.
#pragma once

#include <string>
#include <vector>

namespace zav {

struct SerialPortEntry {
  std::string path;         // what to put in ZAV_COMn, e.g. /dev/serial/by-id/usb-...
  std::string device;       // the device node it leads to, e.g. /dev/ttyUSB0
  std::string driver;       // e.g. ftdi_sio, cdc_acm, serial8250; "" when unknown
  std::string usbId;        // "0403:6001", "" when not a USB device
  std::string serial;       // the USB serial number, "" when none
  std::string description;  // maker and product name, "" when unknown
};

struct SerialPortRoots {
  std::string dev = "/dev";
  std::string sys = "/sys";
};

std::vector<SerialPortEntry> ListSerialPorts(const SerialPortRoots& roots = {});

}  // namespace zav
