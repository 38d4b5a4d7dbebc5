// An adapter unplugged and plugged back in, played by a zav-sim pty behind a
// symbolic link (as /dev/serial/by-id names one): the link goes away with
// the part and comes back pointing at a new pty.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace {

using zav::testing::ChildProcess;

std::unique_ptr<ChildProcess> StartSim(std::string& pty) {
  auto sim = std::make_unique<ChildProcess>(std::vector<std::string>{ZAV_SIM_BINARY}, "");
  pty = sim->FirstLine();
  return sim;
}

TEST(Reconnect, TheNextCommandOpensTheComebackDeviceWithItsSettings) {
  zav::testing::TempFolder folder;
  const std::string link = folder.PathOf("usb-adapter");
  std::string pty;
  auto sim = StartSim(pty);
  ASSERT_EQ(pty.rfind("/dev/", 0), 0u) << pty;
  std::filesystem::create_symlink(pty, link);

  ChildProcess zav({ZAV_BINARY}, "ZAV_COM1=" + link);
  zav.Send("com 1\nspeed 19200\ndtr off\nstatus\n");
  std::string first = zav.ReadUntil("DTR must be asserted first.", 30);
  ASSERT_NE(first.find("DTR dropped from com 1"), std::string::npos) << first;

  // Unplugged: the part and its name go.
  sim.reset();
  std::filesystem::remove(link);
  // The hang-up reaches the program's reader thread at once; this only keeps
  // the next line from overtaking it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  zav.Send("pgmode\n");
  std::string gone = zav.ReadUntil("Use COM command.", 30);
  EXPECT_NE(gone.find("   Com 1 device failed: "), std::string::npos) << gone;
  EXPECT_EQ(gone.find("DTR asserted"), std::string::npos) << gone;

  // Plugged back in: the same name leads to a new device.
  sim = StartSim(pty);
  std::filesystem::create_symlink(pty, link);
  zav.Send("pgmode\nstatus\nexit\n");
  std::string back = zav.ReadToEnd(30);
  EXPECT_NE(back.find("   Com 1 reopened: " + link + "\n"), std::string::npos) << back;
  // The recorded speed came back with it; DTR as recorded until PGMODE raised it.
  EXPECT_NE(back.find("   Com: 1  Baud Rate:    19200    Dtr: ON \n"
                      "   Microprocessor: QZ8301FP"),
            std::string::npos)
      << back;
}

}  // namespace
