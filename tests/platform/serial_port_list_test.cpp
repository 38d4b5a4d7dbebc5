/*
 * Checks how ListSerialPorts turns a /sys and /dev tree into a list of ports. FakeSysTree builds
 * such a tree under a temporary folder and hands its two roots to the listing. The tests compare
 * every field of each entry, and their order, with what the tree implies; a folder holding neither
 * root must give an empty list.
 */
#include "platform/serial_port_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace zav {
namespace {

namespace fs = std::filesystem;

// A /sys and /dev laid out as the kernel lays them out for an FTDI adapter
// (with a stable name), an Arduino-style ACM device (without), a UART, a
// placeholder ttyS port without hardware and the console.
class FakeSysTree {
 public:
  FakeSysTree() {
    roots_.sys = folder_.PathOf("sys");
    roots_.dev = folder_.PathOf("dev");
    // Five ttys are made but only three are expected: ttyS1 differs from ttyS0 only by its type 0,
    // and tty0 has no driver link.
    AddUsbPort("ttyUSB0", "usb1/1-1", "ftdi_sio",
               {{"idVendor", "0403"},
                {"idProduct", "6001"},
                {"serial", "A10K1234"},
                {"manufacturer", "FTDI"},
                {"product", "FT232R USB UART"}});
    AddUsbPort("ttyACM0", "usb1/1-2", "cdc_acm",
               {{"idVendor", "2341"}, {"idProduct", "0043"}, {"product", "Uno"}});
    AddTty("ttyS0", "platform/serial8250/ttyS0", "serial8250", "4");
    AddTty("ttyS1", "platform/serial8250/ttyS1", "serial8250", "0");
    AddTty("tty0", "virtual/tty/tty0", "", "");
    // The relative target resolves from dev/serial/by-id to dev/ttyUSB0, so that port is expected
    // under this link with ttyUSB0 as its device.
    fs::create_directories(roots_.dev + "/serial/by-id");
    fs::create_directory_symlink(
        "../../ttyUSB0", roots_.dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0");
  }
  const SerialPortRoots& Roots() const { return roots_; }

 private:
  // The attribute files go in the USB device folder while the tty sits two levels below it, so the
  // listing must find them in an ancestor: for usb1/1-1, substr(5) drops usb1/ and the tty lands
  // at usb1/1-1/1-1:1.0/ttyUSB0.
  void AddUsbPort(const std::string& name, const std::string& usbDevice, const std::string& driver,
                  const std::vector<std::pair<std::string, std::string>>& attributes) {
    std::string usb = roots_.sys + "/devices/pci0000:00/" + usbDevice;
    fs::create_directories(usb);
    for (const auto& [file, value] : attributes)
      folder_.Write("sys/devices/pci0000:00/" + usbDevice + "/" + file, value + "\n");
    AddTty(name, "pci0000:00/" + usbDevice + "/" + usbDevice.substr(5) + ":1.0/" + name, driver,
           "");
  }
  // Gives class/tty/<name> a device link to the device folder, whose driver link points at a
  // folder named after the driver; an empty driver or type leaves that link or file out.
  void AddTty(const std::string& name, const std::string& devicePath, const std::string& driver,
              const std::string& type) {
    std::string device = roots_.sys + "/devices/" + devicePath;
    fs::create_directories(device);
    if (!driver.empty()) {
      fs::create_directories(roots_.sys + "/bus/any/drivers/" + driver);
      fs::create_directory_symlink(roots_.sys + "/bus/any/drivers/" + driver, device + "/driver");
    }
    std::string classEntry = roots_.sys + "/class/tty/" + name;
    fs::create_directories(classEntry);
    fs::create_directory_symlink(device, classEntry + "/device");
    if (!type.empty()) folder_.Write("sys/class/tty/" + name + "/type", type + "\n");
  }

  testing::TempFolder folder_;
  SerialPortRoots roots_;
};

TEST(SerialPortList, StableNamesFirstThenUsbThenRealUartsWithWhatSysKnows) {
  FakeSysTree tree;
  const std::string dev = tree.Roots().dev;
  std::vector<SerialPortEntry> ports = ListSerialPorts(tree.Roots());
  ASSERT_EQ(ports.size(), 3u);
  // usbId joins idVendor and idProduct with a colon and description joins manufacturer and product
  // with a space; fields without a file stay empty.
  const SerialPortEntry expected[] = {
      {dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0", dev + "/ttyUSB0",
       "ftdi_sio", "0403:6001", "A10K1234", "FTDI FT232R USB UART"},
      {dev + "/ttyACM0", dev + "/ttyACM0", "cdc_acm", "2341:0043", "", "Uno"},
      {dev + "/ttyS0", dev + "/ttyS0", "serial8250", "", "", ""},
  };
  for (size_t i = 0; i < ports.size(); ++i) {
    EXPECT_EQ(ports[i].path, expected[i].path) << i;
    EXPECT_EQ(ports[i].device, expected[i].device) << i;
    EXPECT_EQ(ports[i].driver, expected[i].driver) << i;
    EXPECT_EQ(ports[i].usbId, expected[i].usbId) << i;
    EXPECT_EQ(ports[i].serial, expected[i].serial) << i;
    EXPECT_EQ(ports[i].description, expected[i].description) << i;
  }
}

TEST(SerialPortList, AMachineWithoutSerialPortsListsNone) {
  testing::TempFolder empty;
  EXPECT_TRUE(ListSerialPorts({empty.PathOf("dev"), empty.PathOf("sys")}).empty());
}

}  // namespace
}  // namespace zav
