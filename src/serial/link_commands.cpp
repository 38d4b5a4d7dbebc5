#include "serial/link_commands.h"

#include <cstdio>
#include <optional>

#include "serial/port_map.h"
#include "serial/port_reconnect.h"
#include "serial/serial_driver.h"
#include "shell/arguments.h"
#include "shell/console.h"

namespace zav {

namespace {

constexpr int32_t kBaseRate = 115200;
constexpr int32_t kLargestDivisor = 65535;
constexpr const char* kSpeedRefused = "   Requested speed is not supported.\n";
constexpr const char* kReloadRefused = "   Requested reload value is not supported.\n";

bool Usable(const std::unique_ptr<SerialDevice>& device) {
  return device && device->Failure().empty();
}

// Re-selecting a port keeps its device (and whatever hangs on the line), as
// re-initialising the same UART did: the open port's device, or the one
// parked when COM last switched away from it. A device that failed is opened
// afresh.
std::unique_ptr<SerialDevice> ReuseDevice(Zav& zav, uint16_t number) {
  if (zav.port.number == number) {
    return Usable(zav.port.device) ? PortCloseKeepingDevice(zav) : nullptr;
  }
  std::unique_ptr<SerialDevice> parked = std::move(zav.port.parked[number]);
  return Usable(parked) ? std::move(parked) : nullptr;
}

// Gives the open port back but keeps its device open for a later COM.
void ParkOpenPort(Zav& zav) {
  uint16_t number = zav.port.number;
  if (number == 0) return;
  std::unique_ptr<SerialDevice> device = PortCloseKeepingDevice(zav);
  if (Usable(device)) zav.port.parked[number] = std::move(device);
}

// Sets the open port's divisor and sends a break. A divisor the device
// refuses is put back to the previous one (the speed does not change) and
// reported with `refusal`; 0 then, else 1.
int16_t SetDivisorAndBreak(Zav& zav, uint16_t divisor, const char* refusal) {
  uint16_t& recorded = zav.portSettings[zav.port.number].divisor;
  const uint16_t previous = recorded;
  recorded = divisor;
  if (!ApplyDivisor(zav)) {
    recorded = previous;
    ApplyDivisor(zav);
    ConsoleWrite(zav, refusal);
    return 0;
  }
  SendBreak(zav);
  return 1;
}

// A port that no variable maps: one line on how to map it.
void PrintMappingHint(Zav& zav, uint16_t number) {
  char variable[16];
  std::snprintf(variable, sizeof variable, "ZAV_COM%u", static_cast<unsigned>(number));
  std::optional<std::string> set = zav.host.GetEnv(variable);
  if (set && !set->empty()) return;
  ConsolePrintf(zav,
                "   To map it, set %s to a port that zav --list-ports shows, sim, or "
                "rfc2217://HOST:PORT.\n",
                variable);
}

}  // namespace

int16_t ComCommand(Zav& zav) {
  if (zav.args.count == 0) {
    ConsoleWrite(zav, "   A com port number is required\n");
    return -1;
  }
  auto number = static_cast<uint16_t>(ParseDecimalLong(zav.args.Arg(1)));
  if (number < 1 || number > 4) {
    ConsoleWrite(zav, "   Unsupported port\n");
    return -1;
  }
  std::string path = zav.port.number == number ? zav.port.devicePath : std::string();
  std::unique_ptr<SerialDevice> device = ReuseDevice(zav, number);
  if (device && path.empty()) path = MappedPortName(zav, number);
  if (!device) {
    MappedDevice mapped = OpenMappedDevice(zav, number);
    if (mapped.status == PortMapStatus::kNotMapped) {
      ConsoleWrite(zav, "   Port does not exist.\n");
      PrintMappingHint(zav, number);
      return -2;
    }
    if (mapped.status == PortMapStatus::kOpenFailed) {
      ConsolePrintf(zav, "   Unable to open %s: %s\n", mapped.name.c_str(), mapped.error.c_str());
      return -2;
    }
    device = std::move(mapped.device);
    path = mapped.name;
  }
  if (zav.port.number != number) ParkOpenPort(zav);
  zav.port.devicePath = path;
  PortOpen(zav, number, std::move(device));
  return 1;
}

int16_t SpeedCommand(Zav& zav) {
  int32_t speed = ParseDecimalLong(zav.args.Arg(1));
  // A speed whose divisor does not fit the 16-bit divisor latch (SPEED 1,
  // negative speeds) would otherwise set a wildly wrong rate silently.
  if (speed == 0 || kBaseRate % speed != 0 || kBaseRate / speed < 1 ||
      kBaseRate / speed > kLargestDivisor) {
    ConsoleWrite(zav, kSpeedRefused);
    return 0;
  }
  return SetDivisorAndBreak(zav, static_cast<uint16_t>(kBaseRate / speed), kSpeedRefused);
}

int16_t ReloadCommand(Zav& zav) {
  int32_t divisor = ParseDecimalLong(zav.args.Arg(1));
  if (divisor < 1 || divisor > kLargestDivisor) {
    ConsoleWrite(zav, kReloadRefused);
    return 0;
  }
  return SetDivisorAndBreak(zav, static_cast<uint16_t>(divisor), kReloadRefused);
}

int16_t DtrCommand(Zav& zav) {
  uint8_t dtr = zav.portSettings[zav.port.number].dtr;
  int16_t wanted = ParseOnOff(zav, dtr);
  if (wanted == 0 && dtr == 1) {
    RunCommand(zav);
  } else if (wanted == 1 && dtr == 0) {
    PgmodeCommand(zav);
  }
  return 1;
}

int16_t Out1Command(Zav& zav) {
  uint8_t out1 = zav.portSettings[zav.port.number].out1;
  int16_t wanted = ParseOnOff(zav, out1);
  if (wanted == 0 && out1 == 1) {
    ClearOut1(zav);
  } else if (wanted == 1 && out1 == 0) {
    SetOut1(zav);
  }
  return 1;
}

int16_t PgmodeCommand(Zav& zav) {
  if (!PortIsOpen(zav)) {
    ConsoleWrite(zav, "   Not connected");
    return 0;
  }
  ClearDtr(zav);
  SetDtr(zav);
  if (ReportFailedDevice(zav)) return 0;
  ConsolePrintf(zav, "   DTR asserted on com %d", zav.port.number);
  return 1;
}

int16_t RunCommand(Zav& zav) {
  if (!PortIsOpen(zav)) {
    ConsoleWrite(zav, "   Not connected");
    return 0;
  }
  ClearDtr(zav);
  if (ReportFailedDevice(zav)) return 0;
  ConsolePrintf(zav, "   DTR dropped from com %d", zav.port.number);
  return 1;
}

}  // namespace zav
