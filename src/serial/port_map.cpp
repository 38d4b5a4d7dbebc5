/*
 * Resolves COM1 to COM4 to a device. MappedPortName reads ZAV_COMn, or falls back to
 * /dev/ttyS(n-1) when the host reports a real UART there. OpenMappedDevice opens that name through
 * the simulator seam for sim names and through the host otherwise.
 */
#include "serial/port_map.h"

#include <cstdio>

namespace zav {

namespace {

constexpr const char* kSimName = "sim";
constexpr const char* kSimPrefix = "sim:";

bool NamesSimulatedPart(const std::string& name) {
  return name == kSimName || name.rfind(kSimPrefix, 0) == 0;
}

std::string SimOptions(const std::string& name) {
  return name == kSimName ? std::string() : name.substr(std::string(kSimPrefix).size());
}

MappedDevice OpenSimulatedPart(Zav& zav, MappedDevice mapped) {
  if (!zav.seams.openSimDevice) {
    // Without a simulator seam, a sim name counts as not mapped.
    mapped.status = PortMapStatus::kNotMapped;
    return mapped;
  }
  mapped.device = zav.seams.openSimDevice(zav, SimOptions(mapped.name), mapped.error);
  mapped.status = mapped.device ? PortMapStatus::kOpened : PortMapStatus::kOpenFailed;
  return mapped;
}

}  // namespace

std::string MappedPortName(Zav& zav, uint16_t number) {
  char variable[16];
  std::snprintf(variable, sizeof variable, "ZAV_COM%u", static_cast<unsigned>(number));
  // A set variable wins even when it is empty, and that empty name then maps the port to nothing.
  if (std::optional<std::string> mapped = zav.host.GetEnv(variable)) return *mapped;
  char path[32];
  // COM1 is /dev/ttyS0, since the ttyS numbers count from 0.
  std::snprintf(path, sizeof path, "/dev/ttyS%u", static_cast<unsigned>(number - 1));
  return zav.host.IsRealUart(path) ? std::string(path) : std::string();
}

MappedDevice OpenMappedDevice(Zav& zav, uint16_t number) {
  MappedDevice mapped;
  mapped.name = MappedPortName(zav, number);
  if (mapped.name.empty()) return mapped;
  if (NamesSimulatedPart(mapped.name)) return OpenSimulatedPart(zav, std::move(mapped));
  mapped.device = zav.host.OpenSerialDevice(mapped.name, mapped.error);
  mapped.status = mapped.device ? PortMapStatus::kOpened : PortMapStatus::kOpenFailed;
  return mapped;
}

}  // namespace zav
