/*
 * Looks at the open port's device failure. ReopenFailedPort replaces a failed device through the
 * port map and PortOpen, and ReportFailedDevice prints the failure.
 */
#include "serial/port_reconnect.h"

#include <string>

#include "serial/port_map.h"
#include "serial/serial_driver.h"
#include "shell/console.h"

namespace zav {

namespace {

std::string FailureOfOpenPort(const Zav& zav) {
  // No open port, or no device, counts as no failure, so both callers then do nothing.
  if (zav.port.number == 0 || !zav.port.device) return {};
  return zav.port.device->Failure();
}

}  // namespace

bool ReopenFailedPort(Zav& zav) {
  const uint16_t number = zav.port.number;
  if (FailureOfOpenPort(zav).empty()) return false;
  MappedDevice mapped = OpenMappedDevice(zav, number);
  if (mapped.status != PortMapStatus::kOpened) return false;
  // The path is recorded before PortOpen, in the same order COM uses.
  zav.port.devicePath = mapped.name;
  PortOpen(zav, number, std::move(mapped.device));
  ConsolePrintf(zav, "   Com %d reopened: %s\n", number, mapped.name.c_str());
  return true;
}

bool ReportFailedDevice(Zav& zav) {
  std::string failure = FailureOfOpenPort(zav);
  if (failure.empty()) return false;
  ConsolePrintf(zav, "   Com %d device failed: %s", zav.port.number, failure.c_str());
  return true;
}

}  // namespace zav
