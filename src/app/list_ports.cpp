/*
 * Builds the text of the list-ports report: each serial port the system lists, with its known
 * details, then what COM1 to COM4 resolve to. Details joins only the non-empty fields with commas,
 * and ComMapping prefers a ZAV_COMn environment variable over MappedPortName's fallback. ListPorts
 * makes a fresh context on the host and prints the report.
 */
#include "app/list_ports.h"

#include <cstdio>

#include "serial/port_map.h"

namespace zav {

namespace {

// "driver ftdi_sio, USB 0403:6001, ..." from the fields the system knows.
std::string Details(const SerialPortEntry& port) {
  std::string details;
  auto add = [&details](const std::string& label, const std::string& value) {
    if (value.empty()) return;
    if (!details.empty()) details += ", ";
    details += label + value;
  };
  // The arrow part appears only when the device differs from the listed path.
  if (port.device != port.path) add("-> ", port.device);
  add("driver ", port.driver);
  add("USB ", port.usbId);
  add("serial ", port.serial);
  add("", port.description);
  return details;
}

std::string ComMapping(Zav& zav, uint16_t number) {
  char variable[16];
  std::snprintf(variable, sizeof variable, "ZAV_COM%u", static_cast<unsigned>(number));
  std::optional<std::string> set = zav.host.GetEnv(variable);
  if (set && !set->empty()) return std::string(variable) + "=" + *set;
  // A variable that is set but empty still counts as set: it reports not mapped and skips the
  // fallback.
  if (set) return "not mapped (" + std::string(variable) + " is empty)";
  std::string fallback = MappedPortName(zav, number);
  if (fallback.empty()) return "not mapped (set " + std::string(variable) + ")";
  return fallback + " (no " + variable + ": the machine's own serial port)";
}

}  // namespace

std::string FormatPortList(Zav& zav, const std::vector<SerialPortEntry>& ports) {
  std::string text = "Serial ports:\n";
  if (ports.empty()) text += "  none found\n";
  for (const SerialPortEntry& port : ports) {
    text += "  " + port.path + "\n";
    std::string details = Details(port);
    if (!details.empty()) text += "      " + details + "\n";
  }
  text += "COM ports:\n";
  // COM1 to COM4 are always listed, even when no serial port was found.
  for (uint16_t number = 1; number <= 4; ++number) {
    text += "  COM" + std::to_string(number) + "  " + ComMapping(zav, number) + "\n";
  }
  return text;
}

int ListPorts(Host& host) {
  Zav zav(host);
  host.WriteStdout(FormatPortList(zav, ListSerialPorts()));
  return 0;
}

}  // namespace zav
