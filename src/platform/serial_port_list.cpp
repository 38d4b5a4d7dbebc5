/*
 * Builds the list of pickable serial ports only from directory listings, symlinks and small text
 * files under the two roots. Entries from by-id links come first, and their target names go into a
 * set so that the two later passes over the kernel's tty class skip them. Those passes add the USB
 * names, then the ttyS ports with hardware. EntryFor fills each entry with the driver link and,
 * when a USB ancestor folder exists, that device's identity files.
 */
#include "platform/serial_port_list.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace zav {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsbPrefixes[] = {"ttyUSB", "ttyACM"};

// A missing or unreadable file leaves the stream failed, so the result is the empty string.
std::string ReadFirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Sorted names of the entries of `folder` ("" when it cannot be read).
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code form keeps a missing or unreadable folder from throwing; the loop stops at the
  // first error, and sorting gives a stable order.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The USB device a port belongs to: the nearest folder above the port's
// device folder that has an idVendor file.
fs::path UsbDeviceOf(const fs::path& deviceFolder) {
  std::error_code error;
  // canonical resolves the sys symlinks into the real device path, whose ancestors include the USB
  // device; the loop climbs until the root, whose parent_path is itself.
  for (fs::path folder = fs::canonical(deviceFolder, error); !error && !folder.empty();
       folder = folder.parent_path()) {
    if (fs::exists(folder / "idVendor")) return folder;
    if (folder == folder.parent_path()) break;
  }
  return {};
}

std::string Joined(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  // Joined("Maker", "Cable") gives "Maker Cable"; when one half is empty the other comes back
  // alone, with no stray space.
  return second.empty() ? first : first + " " + second;
}

void DescribeFromSys(const SerialPortRoots& roots, const std::string& name,
                     SerialPortEntry& entry) {
  fs::path device = fs::path(roots.sys) / "class" / "tty" / name / "device";
  std::error_code error;
  fs::path driver = fs::read_symlink(device / "driver", error);
  if (!error) entry.driver = driver.filename().string();
  fs::path usb = UsbDeviceOf(device);
  if (usb.empty()) return;
  // UsbDeviceOf guarantees idVendor exists; a missing idProduct leaves only that side empty.
  entry.usbId = ReadFirstLine(usb / "idVendor") + ":" + ReadFirstLine(usb / "idProduct");
  entry.serial = ReadFirstLine(usb / "serial");
  entry.description = Joined(ReadFirstLine(usb / "manufacturer"), ReadFirstLine(usb / "product"));
}

bool IsUsbSerialName(const std::string& name) {
  return std::any_of(std::begin(kUsbPrefixes), std::end(kUsbPrefixes),
                     [&](const char* prefix) { return StartsWith(name, prefix); });
}

// A ttyS port the kernel made without hardware reports UART type 0.
bool IsRealUartName(const SerialPortRoots& roots, const std::string& name) {
  if (!StartsWith(name, "ttyS")) return false;
  std::string type = ReadFirstLine(fs::path(roots.sys) / "class" / "tty" / name / "type");
  // A missing type file also reads as empty, so such a name is left out.
  return !type.empty() && type != "0";
}

SerialPortEntry EntryFor(const SerialPortRoots& roots, const std::string& path,
                         const std::string& name) {
  SerialPortEntry entry;
  entry.path = path;
  entry.device = (fs::path(roots.dev) / name).string();
  DescribeFromSys(roots, name, entry);
  return entry;
}

}  // namespace

std::vector<SerialPortEntry> ListSerialPorts(const SerialPortRoots& roots) {
  std::vector<SerialPortEntry> ports;
  std::set<std::string> named;
  fs::path byId = fs::path(roots.dev) / "serial" / "by-id";
  for (const std::string& link : Names(byId)) {
    std::error_code error;
    fs::path target = fs::read_symlink(byId / link, error);
    if (error) continue;
    // A by-id link points at a relative path such as ../../ttyUSB0; its last part is the kernel's
    // tty name.
    std::string name = target.filename().string();
    named.insert(name);
    ports.push_back(EntryFor(roots, (byId / link).string(), name));
  }
  std::vector<std::string> ttys = Names(fs::path(roots.sys) / "class" / "tty");
  // Two passes keep every USB port ahead of every ttyS port, each group in sorted order.
  for (bool usbPass : {true, false}) {
    for (const std::string& name : ttys) {
      if (named.count(name) != 0) continue;
      bool wanted = usbPass ? IsUsbSerialName(name) : IsRealUartName(roots, name);
      if (wanted) ports.push_back(EntryFor(roots, (fs::path(roots.dev) / name).string(), name));
    }
  }
  return ports;
}

}  // namespace zav
