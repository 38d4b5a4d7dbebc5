// The loader's answer to each command line, through the wire on the fake host.
#include <gtest/gtest.h>

#include "sim/sim_crc16.h"
#include "sim_client.h"

namespace zav::test {
namespace {

TEST(SimSignOn, BreakThenCrGivesMarkerModelAndVersion) {
  struct Case {
    const char* options;
    const char* signOn;
  } cases[] = {
      {"", "\r\nQZ8301FP LOADER VER 2.2\r\n>"},
      {"model=0,version=1.2", "\r\nQZ8300FP LOADER VER 1.2\r\n>"},
      {"model=2,version=0.1", "\r\nQZ8302FP LOADER VER 0.1\r\n>"},
      {"nomarker", "\r\nBOOT LOADER VER 2.2\r\n>"},
  };
  for (const Case& c : cases) {
    SimClient client{std::string(c.options)};
    EXPECT_EQ(client.Wake(), c.signOn) << c.options;
  }
}

TEST(SimSignOn, CharactersBeforeTheCrAfterABreakAreIgnored) {
  SimClient client;
  client.device->SetBreak(true);
  client.Run(330000);
  client.device->SetBreak(false);
  client.Send("R");  // not a CR: the loader still waits for one
  client.Run(100000);
  EXPECT_EQ(client.Text(), "");
  client.Send("\r");
  client.RunUntilPrompt();
  EXPECT_EQ(client.Text(), "\r\nQZ8301FP LOADER VER 2.2\r\n>");
}

TEST(SimSignOn, EmptyLineIsAPromptUnlessBareCrRestarts) {
  SimClient plain;
  plain.Wake();
  EXPECT_EQ(plain.Exchange(""), "\r\n>");
  SimOptions options;
  options.bareCrRestarts = true;
  SimClient pty(options);
  EXPECT_EQ(pty.Exchange(""), "\r\nQZ8301FP LOADER VER 2.2\r\n>");
  // A second CR right behind a command line is an empty line, not a wake-up.
  EXPECT_EQ(pty.Exchange("W MCON 24\r"), "W MCON 24\r\n>\r\n>");
  // A load abandoned halfway (the rest of a record flushed) ends there too.
  pty.Send("L\r:1000000001\r");
  pty.Run(100000);
  EXPECT_EQ(pty.Exchange(""), "\r\nQZ8301FP LOADER VER 2.2\r\n>");
  EXPECT_EQ(pty.Exchange("R"),
            "R\r\nMCON:24 RPCTL:01 MSL:01 CRC:21 CALIB:80 RAR:00 RCR:00 RTR:00\r\n>");
}

TEST(SimRegisters, ReportNamesEveryRegisterOrMconAloneOnModel0) {
  SimClient model1;
  model1.Wake();
  EXPECT_EQ(model1.Exchange("R"),
            "R\r\nMCON:20 RPCTL:01 MSL:01 CRC:21 CALIB:80 RAR:00 RCR:00 RTR:00\r\n>");
  SimClient model0("model=0,mcon=88");
  model0.Wake();
  EXPECT_EQ(model0.Exchange("R"), "R\r\nMCON:88\r\n>");
}

TEST(SimRegisters, WritesByNameOnModels1And2AndMconAloneOnModel0) {
  SimClient model1;
  model1.Wake();
  EXPECT_EQ(model1.Exchange("W RPCTL 0"), "W RPCTL 0\r\n>");
  EXPECT_EQ(model1.Exchange("W MCON f8"), "W MCON f8\r\n>");  // TIME writes lower case
  EXPECT_EQ(model1.Exchange("W EK 1"), "W EK 1\r\nERROR: BAD ARGUMENT\r\n>");
  EXPECT_EQ(model1.Exchange("W 5"), "W 5\r\nERROR: BAD ARGUMENT\r\n>");
  EXPECT_EQ(model1.Exchange("W MSL 100"), "W MSL 100\r\nERROR: BAD ARGUMENT\r\n>");
  EXPECT_EQ(model1.Exchange("R"),
            "R\r\nMCON:F8 RPCTL:00 MSL:01 CRC:21 CALIB:80 RAR:00 RCR:00 RTR:00\r\n>");

  SimClient model0("model=0");
  model0.Wake();
  EXPECT_EQ(model0.Exchange("W 88"), "W 88\r\n>");
  EXPECT_EQ(model0.Exchange("W MCON 8"), "W MCON 8\r\nERROR: BAD ARGUMENT\r\n>");
  EXPECT_EQ(model0.Exchange("R"), "R\r\nMCON:88\r\n>");
}

TEST(SimMemory, FillThenDumpGivesRecordsEndRecordAndPrompt) {
  SimClient client;
  client.Wake();
  EXPECT_EQ(client.Exchange("F 1AA 10 13"), "F 1AA 10 13\r\n>");  // low byte of the value
  EXPECT_EQ(client.Exchange("D F 14"), "D F 14\r\n:06000F0000AAAAAAAA0043\r\n:00000001FF\r\n>");
  EXPECT_EQ(client.Exchange("F 1 20 10"), "F 1 20 10\r\nERROR: BAD ARGUMENT\r\n>");
}

TEST(SimMemory, DumpSplitsIntoRecordsOfAtMost32BytesAndWrapsAtFfff) {
  SimClient client;
  client.Wake();
  std::vector<std::string> lines = Lines(client.Exchange("D 0 40"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1].substr(0, 9), ":20000000");
  EXPECT_EQ(lines[2].substr(0, 9), ":20002000");
  EXPECT_EQ(lines[3], ":0100400000BF\n");
  EXPECT_EQ(lines[4], ":00000001FF\n");
  // A range whose end is below its start runs on through FFFFh, never with a
  // record across it.
  lines = Lines(client.Exchange("D FFF0 F"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1].substr(0, 9), ":10FFF000");
  EXPECT_EQ(lines[2].substr(0, 9), ":10000000");

  SimClient small("record=16");
  small.Wake();
  EXPECT_EQ(Lines(small.Exchange("D 0 1F")).size(), 5u);
}

TEST(SimMemory, LoadStoresGoodRecordsAndReportsBadOnesWithE) {
  SimClient client;
  client.Wake();
  client.Clear();
  client.Send(
      "L\r:0300300002337A1E\r:0300330002337A1E\r:02FFFF000102FD\r:03003\r"
      ":0100400001BE\r:00000001FF\r");
  client.RunUntilPrompt();
  EXPECT_EQ(client.Text(), "L\r\nE:CHECKSUM 0033\r\nE:ADDRESS FFFF\r\nE:RECORD\r\n>");
  EXPECT_EQ(Lines(client.Exchange("D 30 32"))[1], ":0300300002337A1E\n");
  EXPECT_EQ(Lines(client.Exchange("D 40 40"))[1], ":0100400001BE\n");
}

TEST(SimMemory, CrcIsCcittFalseAndIncludeMakesTheRangeCheckItself) {
  uint16_t crc = kSimCrcInitial;
  for (char c : std::string("123456789")) crc = SimCrc16Step(crc, static_cast<uint8_t>(c));
  EXPECT_EQ(crc, 0x29B1);

  SimClient client;
  client.Wake();
  client.Clear();
  client.Send("L\r:090000003132333435363738391A\r:00000001FF\r");
  client.RunUntilPrompt();
  EXPECT_EQ(client.Text(), "L\r\n>");
  EXPECT_EQ(client.Exchange("C 0 8"), "C 0 8\r\nCRC = 29B1\r\n>");
  // CRC register 21h: an 8K range whose last two bytes take the CRC of the rest.
  EXPECT_EQ(client.Exchange("I"), "I\r\nDONE\r\n>");
  EXPECT_EQ(client.Exchange("C 0 1FFF"), "C 0 1FFF\r\nCRC = 0000\r\n>");
  EXPECT_EQ(client.Exchange("C 0 1FFD"), "C 0 1FFD\r\nCRC = CB03\r\n>");
  EXPECT_EQ(Lines(client.Exchange("D 1FFE 1FFF"))[1], ":021FFE00CB0313\n");
  // Index 15 covers everything up to FFFFh.
  client.Exchange("W CRC F1");
  EXPECT_EQ(client.Exchange("I"), "I\r\nDONE\r\n>");
  EXPECT_EQ(client.Exchange("C 0 FFFF"), "C 0 FFFF\r\nCRC = 0000\r\n>");
  client.Exchange("W CRC 1");
  EXPECT_EQ(client.Exchange("I"), "I\r\nERROR: NO CRC RANGE\r\n>");
}

TEST(SimPorts, ModelsOneAndTwoSetOnePortModel0SetsPortsFromZero) {
  SimClient model1;
  model1.Wake();
  EXPECT_EQ(model1.Exchange("G"), "G\r\nFF FF FF FF\r\n>");
  EXPECT_EQ(model1.Exchange("P 2 5A"), "P 2 5A\r\n>");
  EXPECT_EQ(model1.Exchange("P 4 5A"), "P 4 5A\r\nERROR: BAD ARGUMENT\r\n>");
  EXPECT_EQ(model1.Exchange("G"), "G\r\nFF FF 5A FF\r\n>");

  SimClient model0("model=0");
  model0.Wake();
  EXPECT_EQ(model0.Exchange("P 11 22 33"), "P 11 22 33\r\n>");
  EXPECT_EQ(model0.Exchange("G"), "G\r\n11 22 33 FF\r\n>");

  SimClient old("model=2,version=0.1");
  old.Wake();
  EXPECT_EQ(old.Exchange("P 0 5"), "P 0 5\r\nERROR: PORT 0 IS FIXED\r\n>");
  EXPECT_EQ(old.Exchange("P 1 5"), "P 1 5\r\n>");
}

// Lines a loader of this model and version does not know get the error answer.
TEST(SimCommands, UnknownOrUnsupportedLinesGetAnErrorAndPrompt) {
  struct Case {
    const char* options;
    const char* line;
  } cases[] = {
      {"", "X"},
      {"", "RR"},
      {"", "K 1 2 3 4 5"},
      {"", "M"},
      {"model=0", "I"},
      {"model=0", "N"},
      {"model=0", "M"},
      {"model=0,version=2.1", "G"},
      {"model=0,version=2.1", "P 1"},
      {"model=0,version=1.2", "C 0 1"},
  };
  for (const Case& c : cases) {
    SimClient client{std::string(c.options)};
    client.Wake();
    EXPECT_EQ(client.Exchange(c.line), std::string(c.line) + "\r\nERROR: UNKNOWN COMMAND\r\n>")
        << c.options << " " << c.line;
  }
  SimClient client("model=0,version=2.1");
  client.Wake();
  EXPECT_EQ(client.Exchange("C 0 1"), "C 0 1\r\nCRC = 1D0F\r\n>");
}

TEST(SimLock, LockedPartRefusesRegistersAndMemoryUntilUnlockWhichErases) {
  SimClient client("model=0");
  client.Wake();
  client.Exchange("F 55 0 FF");
  EXPECT_EQ(client.Exchange("K 1 2 3 4 5"), "K 1 2 3 4 5\r\n>");
  EXPECT_EQ(client.Exchange("Z"), "Z\r\n>");
  for (const char* line : {"R", "D 0 1", "F 0 0 1", "C 0 1", "W 20", "K 1 1 1 1 1"}) {
    EXPECT_EQ(client.Exchange(line), std::string(line) + "\r\nLOCKED\r\n>");
  }
  client.Clear();
  client.Send("L\r:0100400001BE\r:00000001FF\r");
  client.RunUntilPrompt();
  EXPECT_EQ(client.Text(), "L\r\nE:LOCKED 0040\r\n>");
  EXPECT_EQ(client.Exchange("P 1 2"), "P 1 2\r\n>");  // ports still work
  EXPECT_EQ(client.Exchange("Z"), "Z\r\n>");
  EXPECT_EQ(client.Exchange("U"), "U\r\n>");
  EXPECT_EQ(client.Exchange("R"), "R\r\nMCON:20\r\n>");
  EXPECT_EQ(Lines(client.Exchange("D 0 0"))[1], ":0100000000FF\n");  // erased
  EXPECT_EQ(client.device->Inspect([](SimLine& l) { return l.Part().State().key[0]; }), 0);

  SimClient locked("locked");
  locked.Wake();
  EXPECT_EQ(locked.Exchange("R"), "R\r\nLOCKED\r\n>");
}

TEST(SimModem, MTogglesCrcBit1) {
  SimClient client("version=0.1");
  client.Wake();
  EXPECT_EQ(client.Exchange("M"), "M\r\n>");
  EXPECT_NE(client.Exchange("R").find("CRC:23 "), std::string::npos);
  client.Exchange("M");
  EXPECT_NE(client.Exchange("R").find("CRC:21 "), std::string::npos);
}

// The host sends "N" and "FRESH" back to back and reads three lines; the part
// then sleeps until a break wakes it.
TEST(SimFreshness, NThenFreshGivesThreeLinesAndThePartSleeps) {
  SimClient client;
  client.Wake();
  client.Clear();
  client.Send("N\rFRESH\r");
  client.Run(200000);
  std::vector<std::string> lines = Lines(client.Text());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "POWER DOWN TO MAINTAIN FRESHNESS\n");
  client.Clear();
  client.Send("R\r");
  client.Run(200000);
  EXPECT_EQ(client.Text(), "");
  EXPECT_EQ(client.Wake(), "\r\nQZ8301FP LOADER VER 2.2\r\n>");
  // "N" followed by anything else is an ordinary line.
  client.Exchange("N");
  EXPECT_EQ(client.Exchange("G"), "G\r\nFF FF FF FF\r\n>");
}

TEST(SimDtr, LowRunsTheUserProgramAndRisingRestartsTheLoader) {
  SimClient client;
  client.Wake();
  client.device->SetModemLines({false, true, true, true});
  client.Clear();
  client.Send("R\r");
  client.Run(200000);
  EXPECT_EQ(client.Text(), "");
  client.device->SetModemLines({true, true, true, true});
  client.RunUntilPrompt();
  EXPECT_EQ(client.Text(), "\r\nQZ8301FP LOADER VER 2.2\r\n>");
}

TEST(SimLine, BackspaceEditsTheLineAndCtrlCAbandonsIt) {
  SimClient client;
  client.Wake();
  client.Clear();
  client.Send("X\bG\r");
  client.RunUntilPrompt();
  EXPECT_EQ(client.Text(), "X\b \bG\r\nFF FF FF FF\r\n>");
  client.Clear();
  client.Send("D 0 FFFF\r");
  client.Run(50000);
  client.Send("\x03");
  client.RunUntilPrompt();
  EXPECT_LT(client.Text().size(), 200u);
  EXPECT_EQ(client.Text().substr(client.Text().size() - 3), "\r\n>");
  EXPECT_EQ(client.Exchange("G"), "G\r\nFF FF FF FF\r\n>");
}

}  // namespace
}  // namespace zav::test
