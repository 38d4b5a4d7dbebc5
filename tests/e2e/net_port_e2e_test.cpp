// The built program on network serial ports: ser2net on 127.0.0.1 serves
// the pty of a zav-sim, as a serial port server serves a board. This shows
// the data path (every command and transfer, 0FFh bytes both ways) and the
// server's answers to speed, DTR and break requests; a pty has no modem lines
// and carries no break, so whether those reach the part is shown by
// net_port_controls_e2e_test.cpp instead.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "e2e/zav_process.h"
#include "support/child_process.h"
#include "support/ser2net_server.h"

namespace {

using zav::testing::Ser2netServer;
using Child = zav::testing::ChildProcess;

// Four records at 2000h with 0FFh bytes among them.
constexpr char kHexWithFf[] =
    ":1020000000FF0203FF0506FF0809FF0B0CFF0E0F80\n"
    ":10201000FF1112FF1415FF1718FF1A1BFF1D1EFFDB\n"
    ":102020001FFF2122FF2425FF2728FF2A2BFF2D2E0B\n"
    ":10203000FF3132FF3435FF3738FF3A3BFF3D3EFF7B\n"
    ":00000001FF\n";
constexpr char kDumpOfIt[] =
    ":2020000000FF0203FF0506FF0809FF0B0CFF0E0FFF1112FF1415FF1718FF1A1BFF1D1EFF8B\n"
    ":202020001FFF2122FF2425FF2728FF2A2BFF2D2EFF3132FF3435FF3738FF3A3BFF3D3EFFD6\n"
    ":00000001FF\n";

class NetPortEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    sim_ = std::make_unique<Child>(std::vector<std::string>{ZAV_SIM_BINARY, "model=2,version=1.2"},
                                   "");
    pty_ = sim_->FirstLine();
    ASSERT_EQ(pty_.rfind("/dev/", 0), 0u) << "zav-sim printed: " << pty_;
    std::string skipReason;
    if (!server_.Start(pty_, skipReason)) {
      if (!skipReason.empty()) GTEST_SKIP() << skipReason;
      FAIL() << "ser2net did not take connections";
    }
    hexFile_ =
        std::filesystem::temp_directory_path() / ("zav-net-" + std::to_string(getpid()) + ".hex");
    std::ofstream(hexFile_) << kHexWithFf;
  }
  void TearDown() override { std::filesystem::remove(hexFile_); }

  // Runs zav on COM1 = `port` with `input`; all it printed.
  std::string RunZav(const std::string& port, const std::string& input) {
    Child zav({ZAV_BINARY}, "ZAV_COM1=" + port);
    zav.Send(input);
    return zav.ReadToEnd(60);
  }

  std::unique_ptr<Child> sim_;
  std::string pty_;
  Ser2netServer server_;
  std::filesystem::path hexFile_;
};

TEST_F(NetPortEndToEnd, CommandsAndTransfersWorkThroughTheServer) {
  const std::string hex = hexFile_.string();
  for (bool telnet : {true, false}) {
    SCOPED_TRACE(telnet ? "rfc2217" : "tcp");
    // A raw bridge cannot change the speed: its line stays at 9600 baud.
    std::string output =
        RunZav(telnet ? server_.ComPortName() : server_.RawPortName(),
               "com 1\nstatus\n" + std::string(telnet ? "speed 19200\n" : "") + "status\nload " +
                   hex + "\nverify " + hex + "\ndump 2000 203f\npgmode\nstatus\nexit\n");
    EXPECT_NE(output.find("   Microprocessor: QZ8302FP  ROM Version: 1.2\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find(telnet ? "Baud Rate:    19200" : "Baud Rate:     9600"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("   No Verification errors"), std::string::npos) << output;
    EXPECT_NE(output.find(kDumpOfIt), std::string::npos) << output;
    EXPECT_NE(output.find("   DTR asserted on com 1"), std::string::npos) << output;
    EXPECT_EQ(output.find("Prompt not seen"), std::string::npos) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    // The server lets go of the pty only after the program has gone.
    server_.Stop();
    std::string skipReason;
    ASSERT_TRUE(server_.Start(pty_, skipReason));
  }
}

TEST_F(NetPortEndToEnd, ComReportsWhatWentWrongWithTheAddress) {
  const std::string refused = "rfc2217://127.0.0.1:" + std::to_string(Ser2netServer::FreePort());
  const struct {
    std::string port;
    std::string message;
  } cases[] = {
      {server_.PlainTelnetName(), "   Unable to open " + server_.PlainTelnetName() +
                                      ": the server refused the COM port control option"},
      {refused, "   Unable to open " + refused + ": Connection refused\n"},
  };
  for (const auto& c : cases) {
    std::string output = RunZav(c.port, "com 1\nstatus\nexit\n");
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
    EXPECT_NE(output.find("   A com port must be connected first.  Use COM command."),
              std::string::npos)
        << output;
  }
}

TEST_F(NetPortEndToEnd, ServerGoneMidTransferFailsTheCommandAndComReconnects) {
  Child zav({ZAV_BINARY}, "ZAV_COM1=" + server_.ComPortName());
  // At 9600 baud the whole range takes the better part of a minute.
  zav.Send("com 1\ndump 0 3fff\n");
  ASSERT_NE(zav.ReadUntil(":20002000", 30).find(":20002000"), std::string::npos);
  server_.Stop();
  std::string failed = zav.ReadUntil("zav> ", 30);
  EXPECT_NE(failed.find("   Prompt not seen.  Connection may have been lost.\n"
                        "   Read-out incomplete: the bytes from "),
            std::string::npos)
      << failed;
  zav.Send("status\n");
  std::string refused = zav.ReadUntil("Use COM command.", 10);
  const std::string shown = server_.ComPortName().substr(std::string("rfc2217://").size());
  EXPECT_NE(refused.find("   Com 1 device failed: connection "), std::string::npos) << refused;
  EXPECT_NE(refused.find(shown), std::string::npos) << refused;
  std::string skipReason;
  ASSERT_TRUE(server_.Start(pty_, skipReason));
  // The part is still busy with the abandoned read-out, which a break would
  // end; a pty carries no break, so ctrl-C (ECHO \3) ends it instead.
  zav.Send("com 1\necho \\3\nstatus\nexit\n");
  std::string again = zav.ReadToEnd(30);
  EXPECT_NE(again.find("   Microprocessor: QZ8302FP  ROM Version: 1.2\n"), std::string::npos)
      << again;
}

// The load's data goes out no faster than the server's line carries it, so
// what the break leaves behind is little and the server's purge drops it:
// the next command finds the part ready, not still taking records.
TEST_F(NetPortEndToEnd, CtrlBreakDuringALoadLeavesThePartReadyForTheNextCommand) {
  const std::string image = hexFile_.string() + ".big";
  zav::testing::WriteHexImage(image, 0x4000);  // 45 s at 9600 baud
  zav::testing::ZavProcess zav("ZAV_COM1=" + server_.ComPortName(), ".");
  ASSERT_TRUE(zav.Started());
  zav.Send("com 1\nload " + image + "\n");
  // The load is under way once the wake-up's register report has come.
  ASSERT_TRUE(zav.AwaitCount("zav> ", 2, 30000)) << zav.Output();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  zav.Signal(SIGINT);
  ASSERT_TRUE(zav.AwaitCount("zav> ", 3, 10000)) << zav.Output();
  zav.Send("status\nexit\n");
  EXPECT_EQ(zav.Wait(30000), 1);
  std::filesystem::remove(image);
  EXPECT_NE(zav.Output().find("   Microprocessor: QZ8302FP  ROM Version: 1.2\n"), std::string::npos)
      << zav.Output();
}

}  // namespace
