// Per-port line settings and the state of the open port.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/serial_device.h"

namespace zav {

// One record per COM port 1-4, plus an all-zero record for "no port" (0).
// They live for the whole run: a port opened again gets back its speed and lines.
struct PortSettings {
  uint8_t dtr = 1;
  uint8_t out1 = 1;
  uint16_t divisor = 12;  // 9600 baud
  uint16_t irq = 0;
};

inline std::array<PortSettings, 5> InitialPortSettings() {
  std::array<PortSettings, 5> settings{};
  settings[0] = PortSettings{0, 0, 0, 0};
  settings[1].irq = 4;
  settings[2].irq = 3;
  settings[3].irq = 4;
  settings[4].irq = 3;
  return settings;
}

struct SerialPort {
  uint16_t number = 0;  // 0: no port open, else 1-4
  uint16_t base = 0;    // the base address the port map lists (3F8h, 2F8h, ...)
  uint16_t vector = 0;
  uint8_t irqMask = 0xFF;
  uint8_t mcr = 0;  // modem-control bits: 01h DTR, 02h RTS, 04h OUT1, 08h OUT2
  uint16_t responseTimeoutTicks = 12;
  std::string devicePath;                // what the port map named ("sim:...", "/dev/ttyUSB0")
  std::unique_ptr<SerialDevice> device;  // the open device
  // Devices of ports given back when COM selected another one, by port
  // number. They stay open until the program ends: this host raises DTR
  // whenever a tty is opened, so opening again would pulse a dropped DTR
  // and restart the target.
  std::array<std::unique_ptr<SerialDevice>, 5> parked;
};

}  // namespace zav
