// Which device stands behind COM1 to COM4.
//
// Principles of operation. The PC's BIOS listed the base address of each COM
// port it had. Here the environment names the device: ZAV_COM1 .. ZAV_COM4
// hold a device path (/dev/ttyUSB0, /dev/pts/5), "sim" / "sim:OPTIONS" for
// the simulated part, or a network serial port ("rfc2217://HOST:PORT",
// "tcp://HOST:PORT", opened by the host like a device path); an empty value
// maps the port to nothing. Without a
// variable, COMn is /dev/ttyS(n-1) when that is a UART with hardware behind it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "context/zav.h"

namespace zav {

enum class PortMapStatus {
  kOpened,     // `device` is open
  kNotMapped,  // no device stands behind the port ("Port does not exist.")
  kOpenFailed  // the named device could not be opened; `error` says why
};

struct MappedDevice {
  PortMapStatus status = PortMapStatus::kNotMapped;
  std::string name;  // what the map names: a path, "sim" or "sim:OPTIONS"
  std::string error;
  std::unique_ptr<SerialDevice> device;
};

// The name the map gives COM`number` (1-4), or "" when it maps to nothing.
std::string MappedPortName(Zav& zav, uint16_t number);

// Opens the device behind COM`number` (1-4). Prints nothing.
MappedDevice OpenMappedDevice(Zav& zav, uint16_t number);

}  // namespace zav
