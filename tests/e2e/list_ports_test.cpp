// zav --list-ports: the listing with a port map of every kind, and the built
// program with a zav-sim pty mapped as COM1.
#include "app/list_ports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e/zav_process.h"
#include "support/fake_host.h"

namespace zav {
namespace {

TEST(ListPorts, PortsWithTheirDetailsThenEveryComMapping) {
  FakeHost host;
  // ZAV_COM1 is set, ZAV_COM2 is set but empty, and ZAV_COM3 and ZAV_COM4 are unset, so the
  // listing shows one of each kind of COM line.
  host.SetEnv("ZAV_COM1", "/dev/pts/5");
  host.SetEnv("ZAV_COM2", "");
  // Only /dev/ttyS2 passes the real-UART check; the expected listing shows it under COM3, which
  // has no variable, while COM4 stays unmapped.
  host.realUartCheck = [](const std::string& path) { return path == "/dev/ttyS2"; };
  Zav zav(host);
  // Fields run by-id path, device, driver, USB id, serial, product; the expected text shows that
  // empty fields are left out and the arrow appears only when the device differs from the path.
  const std::vector<SerialPortEntry> ports = {
      {"/dev/serial/by-id/usb-FTDI_X-if00-port0", "/dev/ttyUSB0", "ftdi_sio", "0403:6001",
       "A10K1234", "FTDI FT232R USB UART"},
      {"/dev/ttyACM0", "/dev/ttyACM0", "cdc_acm", "2341:0043", "", "Uno"},
      {"/dev/ttyS2", "/dev/ttyS2", "", "", "", ""},
  };
  EXPECT_EQ(FormatPortList(zav, ports),
            "Serial ports:\n"
            "  /dev/serial/by-id/usb-FTDI_X-if00-port0\n"
            "      -> /dev/ttyUSB0, driver ftdi_sio, USB 0403:6001, serial A10K1234, "
            "FTDI FT232R USB UART\n"
            "  /dev/ttyACM0\n"
            "      driver cdc_acm, USB 2341:0043, Uno\n"
            "  /dev/ttyS2\n"
            "COM ports:\n"
            "  COM1  ZAV_COM1=/dev/pts/5\n"
            "  COM2  not mapped (ZAV_COM2 is empty)\n"
            "  COM3  /dev/ttyS2 (no ZAV_COM3: the machine's own serial port)\n"
            "  COM4  not mapped (set ZAV_COM4)\n");
  // rfind at 0 checks only the prefix: with no ports, "none found" is shown and the COM section
  // still follows.
  EXPECT_EQ(FormatPortList(zav, {}).rfind("Serial ports:\n  none found\nCOM ports:\n", 0), 0u);
}

// Returns only the command's standard output, or an empty string if popen fails.
std::string RunShellCommand(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    // fread returns 0 at end of stream, which ends the loop.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

TEST(ListPorts, TheProgramShowsAZavSimPtyMappedAsCom1) {
  testing::ZavSimProcess sim("model=1");
  const std::string pty = sim.SlavePath();
  ASSERT_EQ(pty.rfind("/dev/", 0), 0u) << pty;
  std::string listing =
      RunShellCommand("env ZAV_COM1=" + pty + " '" + ZAV_BINARY + "' --list-ports");
  EXPECT_NE(listing.find("Serial ports:\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("\nCOM ports:\n  COM1  ZAV_COM1=" + pty + "\n"), std::string::npos)
      << listing;
  // The mapping it shows is one that works.
  std::string session =
      RunShellCommand("printf 'com 1\\nstatus\\n' | env ZAV_COM1=" + pty + " '" + ZAV_BINARY + "'");
  // The model=1 sim answers status through the pty, so the mapping reaches the part.
  EXPECT_NE(session.find("   Microprocessor: QZ8301FP"), std::string::npos) << session;
}

TEST(ListPorts, AnUnmappedComPortSaysHowToMapIt) {
  std::string unmapped =
      RunShellCommand("printf 'com 4\\n' | env -u ZAV_COM4 '" + std::string(ZAV_BINARY) + "' 2>&1");
  EXPECT_NE(unmapped.find("   Port does not exist.\n   To map it, set ZAV_COM4 to a port that "
                          "zav --list-ports shows, sim, or rfc2217://HOST:PORT.\n"),
            std::string::npos)
      << unmapped;
}

}  // namespace
}  // namespace zav
