// Per-port line settings and the state of the open port.
#pragma once

#include <array>
#include <atomic>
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
};

inline std::array<PortSettings, 5> InitialPortSettings() {
  std::array<PortSettings, 5> settings{};
  settings[0] = PortSettings{0, 0, 0};
  return settings;
}

struct SerialPort {
  uint16_t number = 0;  // 0: no port open, else 1-4
  uint8_t mcr = 0;      // modem-control bits: 01h DTR, 02h RTS, 04h OUT1, 08h OUT2
  uint16_t responseTimeoutTicks = 12;
  std::string devicePath;                // what the port map named ("sim:...", "/dev/ttyUSB0")
  std::unique_ptr<SerialDevice> device;  // the open device
  // When the characters queued so far will have crossed the line, in host
  // time (NowMicros), and the divisor they leave at; kept by the driver.
  std::atomic<uint64_t> wireClearMicros{0};
  std::atomic<uint16_t> wireDivisor{12};
  // Devices of ports given back when COM selected another one, by port
  // number. They stay open until the program ends: this host raises DTR
  // whenever a tty is opened, so opening again would pulse a dropped DTR
  // and restart the target.
  std::array<std::unique_ptr<SerialDevice>, 5> parked;
};

}  // namespace zav
