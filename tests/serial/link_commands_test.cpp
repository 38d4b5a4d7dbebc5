/*
 * Drives the serial link commands through recording devices that log their divisor, modem lines
 * and an event list, so each test checks both what a command printed and what it did to the port.
 * zav.portSettings keeps one entry per port number. zav.port describes the port COM opened last,
 * which SPEED, RELOAD, DTR, OUT1, PGMODE and RUN act on. COM switches between ports, and each
 * port's device and settings are kept across the switches.
 */
#include "serial/link_commands.h"

#include <gtest/gtest.h>

#include "serial/serial_driver.h"
#include "serial/serial_fixture.h"

namespace zav {
namespace {

using LinkCommandsTest = testing::RecordedPortsTest;
using testing::DeviceRecord;

// For SPEED the expected divisor is 115200 divided by the speed; for RELOAD it is the number
// given.
struct SpeedCase {
  const char* line;
  int16_t result;
  uint16_t divisor;  // 0: refused, the divisor stays 12
};

TEST_F(LinkCommandsTest, SpeedSetsTheDivisorAndSendsABreak) {
  // Accepted speeds divide 115200 exactly, as 14400 into 8 and 2 into 57600; 110 (1047.27…) and
  // 230400 (0.5) do not, and they are refused.
  const SpeedCase cases[] = {
      {"speed 9600", 1, 12},
      {"speed 115200", 1, 1},
      {"speed 57600", 1, 2},
      {"speed 14400", 1, 8},
      {"speed 300", 1, 384},
      {"speed 2", 1, 57600},
      {"speed 110", 0, 0},
      {"speed 0", 0, 0},
      {"speed x", 0, 0},
      {"speed 230400", 0, 0},
      // The divisor 115200 does not fit the 16-bit divisor latch.
      {"speed 1", 0, 0},
      {"speed -9600", 0, 0},
  };
  for (const SpeedCase& c : cases) {
    // Each case reopens com 1, puts its divisor back to 12 and clears the event log. The device
    // then receives one byte before the command runs.
    ASSERT_EQ(Run(ComCommand, "com 1"), 1);
    DeviceRecord& device = Device("/dev/com1");
    zav.portSettings[1].divisor = 12;
    device.events.clear();
    device.Receive('x');
    host.TakeOutput();
    EXPECT_EQ(Run(SpeedCommand, c.line), c.result) << c.line;
    if (c.result == 0) {
      EXPECT_EQ(host.TakeOutput(), "   Requested speed is not supported.\n") << c.line;
      EXPECT_EQ(zav.portSettings[1].divisor, 12) << c.line;
      EXPECT_TRUE(device.events.empty()) << c.line;
      continue;
    }
    EXPECT_EQ(host.TakeOutput(), "") << c.line;
    EXPECT_EQ(zav.portSettings[1].divisor, c.divisor) << c.line;
    EXPECT_EQ(device.divisor, c.divisor) << c.line;
    ASSERT_GE(device.events.size(), 4u) << c.line;
    // The new divisor is the second event and the last one turns the break off, so the break
    // follows the divisor change.
    EXPECT_EQ(device.events[1], "divisor " + std::to_string(c.divisor));
    EXPECT_EQ(device.events.back().rfind("break off", 0), 0u) << c.line;
    // The byte received before the change is not left waiting in the receive ring.
    EXPECT_EQ(zav.ring.waiting, 0) << c.line;
  }
}

TEST_F(LinkCommandsTest, ReloadTakesDivisorsFrom1To65535) {
  // RELOAD takes the divisor itself, from 1 to 65535; 0, 65536, negatives and text are refused
  // with their own message.
  const SpeedCase cases[] = {
      {"reload 16", 1, 16},   {"reload 1", 1, 1},  {"reload 65535", 1, 65535}, {"reload 0", 0, 0},
      {"reload 65536", 0, 0}, {"reload -3", 0, 0}, {"reload abc", 0, 0},
  };
  ASSERT_EQ(Run(ComCommand, "com 2"), 1);
  DeviceRecord& device = Device("/dev/com2");
  for (const SpeedCase& c : cases) {
    zav.portSettings[2].divisor = 12;
    device.events.clear();
    EXPECT_EQ(Run(ReloadCommand, c.line), c.result) << c.line;
    if (c.result == 0) {
      EXPECT_EQ(host.TakeOutput(), "   Requested reload value is not supported.\n") << c.line;
      EXPECT_EQ(zav.portSettings[2].divisor, 12) << c.line;
      EXPECT_TRUE(device.events.empty()) << c.line;
    } else {
      EXPECT_EQ(host.TakeOutput(), "") << c.line;
      EXPECT_EQ(device.divisor, c.divisor) << c.line;
      EXPECT_EQ(device.events.back().rfind("break off", 0), 0u) << c.line;
    }
  }
}

TEST_F(LinkCommandsTest, ASpeedTheDeviceRefusesIsReportedAndChangesNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"speed 57600", "   Requested speed is not supported.\n"},
      {"reload 2", "   Requested reload value is not supported.\n"},
  };
  ASSERT_EQ(Run(ComCommand, "com 1"), 1);
  DeviceRecord& device = Device("/dev/com1");
  // The device refuses divisor 2, which both SPEED 57600 and RELOAD 2 ask for.
  device.refusedDivisor = 2;
  for (const auto& [line, message] : cases) {
    device.events.clear();
    EXPECT_EQ(Run(line[0] == 's' ? SpeedCommand : ReloadCommand, line), 0) << line;
    EXPECT_EQ(host.TakeOutput(), message) << line;
    // After a refusal, the stored divisor, the device's divisor and the response timeout all keep
    // their values for divisor 12, and no break is sent.
    EXPECT_EQ(zav.portSettings[1].divisor, 12) << line;
    EXPECT_EQ(device.divisor, 12) << line;
    EXPECT_EQ(zav.port.responseTimeoutTicks, 12) << line;
    for (const std::string& event : device.events) {
      EXPECT_EQ(event.rfind("break", 0), std::string::npos) << line;
    }
  }
}

TEST_F(LinkCommandsTest, EachPortKeepsItsOwnSpeedAndLines) {
  ASSERT_EQ(Run(ComCommand, "com 1"), 1);
  Run(SpeedCommand, "speed 57600");
  Run(Out1Command, "out1 off");
  // Switching to com 2 stops receiving on com 1 and drops its RTS. Com 2 starts at divisor 12 with
  // OUT1 on.
  ASSERT_EQ(Run(ComCommand, "com 2"), 1);
  // COM1's device stays open, given back: opening a tty again would raise
  // its DTR.
  EXPECT_FALSE(Device("/dev/com1").destroyed);
  EXPECT_FALSE(Device("/dev/com1").receiving);
  EXPECT_FALSE(Device("/dev/com1").lines.out1);
  EXPECT_FALSE(Device("/dev/com1").lines.rts);
  EXPECT_EQ(zav.port.number, 2);
  EXPECT_EQ(Device("/dev/com2").divisor, 12);
  EXPECT_TRUE(Device("/dev/com2").lines.out1);
  Run(RunCommand, "run");
  Run(ReloadCommand, "reload 96");
  EXPECT_EQ(zav.port.responseTimeoutTicks, 96);

  // Coming back reuses the same com 1 device without reopening it. It restores divisor 2, DTR on
  // and OUT1 off, and the response timeout for divisor 2 is 8.
  ASSERT_EQ(Run(ComCommand, "com 1"), 1);
  DeviceRecord& com1 = Device("/dev/com1");
  EXPECT_FALSE(com1.destroyed);
  EXPECT_TRUE(com1.receiving);
  EXPECT_EQ(opens["/dev/com1"], 1);
  EXPECT_EQ(com1.divisor, 2);
  EXPECT_EQ(zav.port.responseTimeoutTicks, 8);
  EXPECT_TRUE(com1.lines.dtr);
  EXPECT_FALSE(com1.lines.out1);
  ASSERT_EQ(Run(ComCommand, "com 2"), 1);
  EXPECT_EQ(Device("/dev/com2").divisor, 96);
  EXPECT_FALSE(Device("/dev/com2").lines.dtr);
  EXPECT_TRUE(Device("/dev/com2").lines.out1);
  EXPECT_EQ(opens["/dev/com2"], 1);
  // All output across the switches is one DTR message for com 2, with no line end; DTR on com 2 is
  // off after RUN.
  EXPECT_EQ(host.TakeOutput(), "   DTR dropped from com 2");
}

TEST_F(LinkCommandsTest, ComRefusesBadNumbersAndMissingPortsAndKeepsTheOpenOne) {
  ASSERT_EQ(Run(ComCommand, "com 1"), 1);
  Device("/dev/com1").written.clear();
  host.SetEnv("ZAV_COM4", "/dev/broken");
  const struct {
    const char* line;
    int16_t result;
    const char* message;
  } cases[] = {
      {"com 5", -1, "   Unsupported port\n"},
      {"com 0", -1, "   Unsupported port\n"},
      {"com -1", -1, "   Unsupported port\n"},
      {"com 65536", -1, "   Unsupported port\n"},  // kept to 16 bits: 0
      {"com x", -1, "   Unsupported port\n"},
      {"com", -1, "   A com port number is required\n"},
      {"com 3", -2,  // mapped to nothing
       "   Port does not exist.\n"
       "   To map it, set ZAV_COM3 to a port that zav --list-ports shows, sim, or "
       "rfc2217://HOST:PORT.\n"},
      {"com 4", -2, "   Unable to open /dev/broken: Permission denied\n"},
  };
  for (const auto& c : cases) {
    // A bad port number returns -1 and a port that cannot be opened returns -2. Either way com 1
    // stays the open port and keeps receiving.
    EXPECT_EQ(Run(ComCommand, c.line), c.result) << c.line;
    EXPECT_EQ(host.TakeOutput(), c.message) << c.line;
    EXPECT_EQ(zav.port.number, 1) << c.line;
    EXPECT_FALSE(Device("/dev/com1").destroyed) << c.line;
    EXPECT_TRUE(Device("/dev/com1").receiving) << c.line;
  }
}

TEST_F(LinkCommandsTest, ComNumberIsKeptTo16Bits) {
  // 65538 - 65536 = 2, so this opens com 2, while com 65536 becomes 0 and is refused.
  EXPECT_EQ(Run(ComCommand, "com 65538"), 1);
  EXPECT_EQ(zav.port.number, 2);
}

TEST_F(LinkCommandsTest, UnmappedPortIsAUartOnlyWhenTheHostSaysSo) {
  FakeHost bare;
  Zav plain(bare);
  std::vector<std::string> asked;
  // With no ZAV_COM mapping, com 1 asks the host about /dev/ttyS0 and gets no, and com 2 asks
  // about /dev/ttyS1 and gets yes.
  bare.realUartCheck = [&asked](const std::string& path) {
    asked.push_back(path);
    return path == "/dev/ttyS1";
  };
  // The factory records each opened path in the fixture's opened map, so the test can see which
  // device COM opened.
  bare.deviceFactory = [this](const std::string& path, std::string&) {
    auto record = std::make_shared<DeviceRecord>();
    opened[path] = record;
    return std::make_unique<testing::RecordingDevice>(record, nullptr);
  };
  EXPECT_EQ(testing::RunHandler(plain, ComCommand, "com 1"), -2);
  EXPECT_EQ(bare.TakeOutput(),
            "   Port does not exist.\n"
            "   To map it, set ZAV_COM1 to a port that zav --list-ports shows, sim, or "
            "rfc2217://HOST:PORT.\n");
  EXPECT_EQ(testing::RunHandler(plain, ComCommand, "com 2"), 1);
  EXPECT_EQ(asked, (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyS1"}));
  EXPECT_EQ(plain.port.devicePath, "/dev/ttyS1");
  EXPECT_TRUE(opened.count("/dev/ttyS1"));
}

TEST_F(LinkCommandsTest, SimulatedPartNeedsItsSeam) {
  // Without zav.seams.openSimDevice, a sim mapping fails like an unmapped port but prints only the
  // first line of the message.
  host.SetEnv("ZAV_COM2", "sim:silent,model=1");
  EXPECT_EQ(Run(ComCommand, "com 2"), -2);
  EXPECT_EQ(host.TakeOutput(), "   Port does not exist.\n");

  std::string options;
  zav.seams.openSimDevice = [&](Zav&, const std::string& given,
                                std::string& error) -> std::unique_ptr<SerialDevice> {
    // The seam receives the text after "sim:": "silent,model=1" here, and an empty string for a
    // bare "sim".
    options = given;
    if (given == "broken") {
      error = "unknown option";
      return nullptr;
    }
    return std::make_unique<testing::RecordingDevice>(std::make_shared<DeviceRecord>(), nullptr);
  };
  EXPECT_EQ(Run(ComCommand, "com 2"), 1);
  EXPECT_EQ(options, "silent,model=1");
  host.SetEnv("ZAV_COM1", "sim");
  EXPECT_EQ(Run(ComCommand, "com 1"), 1);
  EXPECT_EQ(options, "");
  host.SetEnv("ZAV_COM4", "sim:broken");
  EXPECT_EQ(Run(ComCommand, "com 4"), -2);
  // A seam error is reported with the mapping text, and com 1 stays the open port.
  EXPECT_EQ(host.TakeOutput(), "   Unable to open sim:broken: unknown option\n");
  EXPECT_EQ(zav.port.number, 1);
}

TEST_F(LinkCommandsTest, DtrTogglesThroughRunAndPgmode) {
  ASSERT_EQ(Run(ComCommand, "com 1"), 1);
  DeviceRecord& device = Device("/dev/com1");
  const struct {
    const char* line;
    const char* output;
    bool dtrAfter;
  } steps[] = {
      {"dtr", "   DTR dropped from com 1", false},
      {"dtr off", "", false},
      {"dtr", "   DTR asserted on com 1", true},
      {"dtr on", "", true},
      {"dtr of", "   DTR dropped from com 1", false},
      {"dtr onn", "   Illegal option, use ON or OFF.\n", false},
      {"dtr on", "   DTR asserted on com 1", true},
  };
  // Bare DTR flips the line and of is read as off. A message is printed only when the line
  // changes; a setting that matches the line prints nothing and sends nothing to the device.
  for (const auto& step : steps) {
    device.events.clear();
    EXPECT_EQ(Run(DtrCommand, step.line), 1) << step.line;
    EXPECT_EQ(host.TakeOutput(), step.output) << step.line;
    EXPECT_EQ(device.lines.dtr, step.dtrAfter) << step.line;
    EXPECT_EQ(zav.portSettings[1].dtr, step.dtrAfter ? 1 : 0) << step.line;
    if (std::string(step.output).empty()) {
      EXPECT_TRUE(device.events.empty()) << step.line;
    }
  }
}

TEST_F(LinkCommandsTest, PgmodeAlwaysPulsesDtrAndWaitsFiveTicks) {
  ASSERT_EQ(Run(ComCommand, "com 2"), 1);
  DeviceRecord& device = Device("/dev/com2");
  device.events.clear();
  uint32_t before = host.Ticks();
  EXPECT_EQ(Run(PgmodeCommand, "pgmode"), 1);
  EXPECT_EQ(host.TakeOutput(), "   DTR asserted on com 2");
  // At least four host ticks pass during PGMODE.
  EXPECT_GE(host.Ticks() - before, 4u);
  std::vector<std::string> lines;
  for (const std::string& e : device.events) {
    if (e.rfind("lines", 0) == 0) lines.push_back(e);
  }
  // The two line settings show DTR dropped and then raised, with RTS, OUT1 and OUT2 on throughout.
  EXPECT_EQ(lines, (std::vector<std::string>{"lines RTS OUT1 OUT2", "lines DTR RTS OUT1 OUT2"}));
}

TEST_F(LinkCommandsTest, Out1IsSilent) {
  ASSERT_EQ(Run(ComCommand, "com 1"), 1);
  DeviceRecord& device = Device("/dev/com1");
  const std::pair<const char*, bool> steps[] = {
      {"out1", false}, {"out1", true}, {"out1 on", true}, {"out1 off", false}, {"out1 off", false}};
  for (auto [line, out1] : steps) {
    EXPECT_EQ(Run(Out1Command, line), 1) << line;
    EXPECT_EQ(device.lines.out1, out1) << line;
    EXPECT_EQ(zav.portSettings[1].out1, out1 ? 1 : 0) << line;
  }
  // A valid OUT1 prints nothing, and bare OUT1 flips the line. An invalid option prints the
  // message and leaves the line as it was.
  EXPECT_EQ(host.TakeOutput(), "");
  EXPECT_EQ(Run(Out1Command, "out1 2"), 1);
  EXPECT_EQ(host.TakeOutput(), "   Illegal option, use ON or OFF.\n");
  EXPECT_FALSE(device.lines.out1);
}

TEST_F(LinkCommandsTest, PgmodeAndRunNeedAPort) {
  // Without a COM command first, PGMODE and RUN return 0 and print a message with no line end.
  EXPECT_EQ(Run(PgmodeCommand, "pgmode"), 0);
  EXPECT_EQ(host.TakeOutput(), "   Not connected");
  EXPECT_EQ(Run(RunCommand, "run"), 0);
  EXPECT_EQ(host.TakeOutput(), "   Not connected");
}

}  // namespace
}  // namespace zav
