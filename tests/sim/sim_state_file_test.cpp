// Memory, registers, lock and key kept in a state file between runs.
#include "sim/sim_state_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sim_client.h"
#include "support/temp_folder.h"

namespace zav::test {
namespace {

class SimStateFile : public ::testing::Test {
 protected:
  std::string Options(const std::string& more = "") { return "state=" + path_ + more; }

  testing::TempFolder folder_;
  std::string path_ = folder_.PathOf("part.state");
};

TEST_F(SimStateFile, MemoryRegistersLockAndKeyOutliveThePart) {
  {
    SimClient first(Options(",model=0"));
    first.Wake();
    first.Clear();
    first.Send("L\r:0300300002337A1E\r:00000001FF\r");
    first.RunUntilPrompt();
    first.Exchange("W 88");
    first.Exchange("K 1 2 3 4 A5");
  }
  ASSERT_TRUE(std::filesystem::exists(path_));
  {
    SimClient second(Options(",model=0"));
    second.Wake();
    EXPECT_EQ(second.Exchange("R"), "R\r\nMCON:88\r\n>");
    EXPECT_EQ(Lines(second.Exchange("D 30 32"))[1], ":0300300002337A1E\n");
    SimPartState state = second.device->Inspect([](SimLine& l) { return l.Part().State(); });
    EXPECT_EQ(state.key, (std::array<uint8_t, 5>{1, 2, 3, 4, 0xA5}));
    second.Exchange("Z");
  }
  SimClient third(Options(",model=0"));
  third.Wake();
  EXPECT_EQ(third.Exchange("R"), "R\r\nLOCKED\r\n>");
  EXPECT_EQ(third.device->Failure(), "");
}

TEST_F(SimStateFile, SavedAfterEachChangeNotOnlyAtTheEnd) {
  SimClient client(Options());
  client.Wake();
  client.Exchange("W MSL 0");
  SimPartState state;
  std::string error;
  ASSERT_TRUE(LoadSimState(path_, state, error)) << error;
  EXPECT_EQ(state.registers.msl, 0);
  EXPECT_EQ(state.registers.mcon, 0x20);
}

TEST_F(SimStateFile, AFileThatIsNoStateFileIsRefusedAtOpen) {
  std::ofstream(path_) << "ZAV-SIM-STATE 1\nMEMORY FFF0 0102030405060708090A0B0C0D0E0F101112\n";
  FakeHost host;
  SimOptions options;
  options.stateFile = path_;
  std::string error;
  EXPECT_EQ(SimSerialDevice::Open(host, options, error), nullptr);
  EXPECT_EQ(error, "state file " + path_ + ": bad line 2");
  std::ofstream(path_) << "something else\n";
  EXPECT_EQ(SimSerialDevice::Open(host, options, error), nullptr);
  EXPECT_EQ(error, "state file " + path_ + ": bad line 1");
}

TEST_F(SimStateFile, AFailedSaveIsReportedAsTheDevicesFailure) {
  SimClient client("state=" + folder_.PathOf("missing/part.state"));
  client.Wake();
  EXPECT_EQ(client.device->Failure(), "");
  client.Exchange("W MCON 28");
  EXPECT_NE(client.device->Failure().find("cannot write state file"), std::string::npos);
}

}  // namespace
}  // namespace zav::test
