// The loader exchange, register and memory-map commands against the
// simulated part, in virtual time: what the part received and what the user saw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sim_part_fixture.h"
#include "target/memory_map_commands.h"
#include "target/register_commands.h"
#include "target/register_model.h"
#include "target/status_command.h"

namespace zav {
namespace {

using Lines = std::vector<std::string>;

// Command table positions of the commands used here.
constexpr int16_t kInclude = 19, kMcon = 26, kPartition = 30, kPes = 31, kRange = 36, kRead = 37,
                  kStatus = 43, kWrite = 51, kLock = 23, kPutPort = 34, kUnlock = 48;

// The worked example: memory model 1, partition 8K, MSL 1, CRC range 8K.
constexpr const char* kWorkedExample = "model=1,version=2.2,mcon=20,rpctl=01,msl=01,crc=21";

using TargetCommands = testing::SimPartTest;

// The default port line the simulated part's opening leaves in place: port 1, 9600 baud, DTR on.
constexpr const char* kPortLine = "   Com: 1  Baud Rate:     9600    Dtr: ON \n";

// Preparation wakes the part with a break and reads its registers with "R" before the handler
// runs. The worked example reports all eight registers (0xFF), and memory model 1 gives range end
// 0x3FFF.
TEST_F(TargetCommands, StatusOnTheWorkedExample) {
  Open(kWorkedExample);
  EXPECT_EQ(Run("status", StatusCommand, kStatus), 1);
  EXPECT_EQ(host.TakeOutput(), std::string(kPortLine) +
                                   "   Microprocessor: QZ8301FP  ROM Version: 2.2\n"
                                   "   Variable - Range: 4000 (16K)  Partition: 2000 (8K)\n"
                                   "               Code: 2000 (8K)  Data: 2000 (8K)\n"
                                   "   CRC checking for range: 2000 (8K)");
  EXPECT_EQ(wire->TakeLines(), (Lines{"<BRK>", "R"}));
  EXPECT_EQ(zav.target.registersSeen, 0xFF);
  EXPECT_EQ(zav.target.rangeEnd, 0x3FFF);
}

// On model 0 a write is "W" and the value, with no register name. 0x7FFF comes from the read of
// MCON 0x88, where bit 3 gives model 2. The next status reads MCON 0, giving model 0 and 0x1FFF.
TEST_F(TargetCommands, MconWriteThenStatusOnModel0) {
  Open("model=0,version=1.2,mcon=88");
  EXPECT_EQ(Run("mcon 0", MconCommand, kMcon), 1);
  EXPECT_EQ(wire->TakeLines(), (Lines{"<BRK>", "R", "W 0"}));
  EXPECT_EQ(zav.target.rangeEnd, 0x7FFF);  // read before the write
  host.TakeOutput();

  EXPECT_EQ(Run("status", StatusCommand, kStatus), 1);
  EXPECT_EQ(host.TakeOutput(), std::string(kPortLine) +
                                   "   Microprocessor: QZ8300FP  ROM Version: 1.2\n"
                                   "   Variable - Range: 2000 (8K)  Partition: 0 (0K)\n"
                                   "               Code: 0 (0K)  Data: 2000 (8K)\n"
                                   "   CAUTION: <Partition At ZERO>");
  EXPECT_EQ(zav.target.rangeEnd, 0x1FFF);
}

// A locked part refuses status after the wake and read. The three commands at kLock, kPutPort and
// kUnlock pass after only a break, with no register read.
TEST_F(TargetCommands, LockedPartRefusesAllButLockUnlockAndPutPort) {
  Open(std::string(kWorkedExample) + ",locked");
  EXPECT_EQ(Run("status", StatusCommand, kStatus), -100);
  EXPECT_EQ(host.TakeOutput(), "   Part is locked.");
  EXPECT_EQ(wire->TakeLines(), (Lines{"<BRK>", "R"}));
  for (int16_t position : {kLock, kPutPort, kUnlock}) {
    EXPECT_TRUE(PrepareTarget(zav, CommandTable()[position]));
    EXPECT_EQ(wire->TakeLines(), (Lines{"<BRK>"})) << position;
  }
  EXPECT_EQ(host.TakeOutput(), "");
}

// A part that never answers gets four breaks and no "R", and the error names port 1.
TEST_F(TargetCommands, SilentPartIsGivenUpAfterFourAttempts) {
  Open("silent");
  EXPECT_EQ(Run("status", StatusCommand, kStatus), -100);
  EXPECT_EQ(host.TakeOutput(),
            "\n   ERROR: Unable to communicate with target device."
            "\n   (Is it powered up?  Is it connected to port 1?)");
  EXPECT_EQ(wire->TakeLines(), (Lines{"<BRK>", "<BRK>", "<BRK>", "<BRK>"}));
}

// Without the marker, partModel and loaderVersion stay -1. The warning is printed, but the command
// still runs and reads all eight registers as name:value pairs.
TEST_F(TargetCommands, UnknownPartIsReportedAndTheCommandRuns) {
  Open(std::string(kWorkedExample) + ",nomarker");
  EXPECT_EQ(Run("read", ReadCommand, kRead), 1);
  EXPECT_EQ(host.TakeOutput(),
            "\n   This part is not a QZ8300/1/2 or /4."
            "\n   Use Terminal Mode and do everything manually."
            "   Mcon:20 Rpctl:01 Msl:01 Crc:21 Calib:80 Rar:00 Rcr:00 Rtr:00");
  EXPECT_EQ(zav.target.partModel, -1);
  EXPECT_EQ(zav.target.loaderVersion, -1);
}

// "r" picks RPCTL and values are hex, with only the low 8 bits sent: 0x1F3 goes out as F3. Each
// command wakes and reads the part again, so the read that follows shows both new values.
TEST_F(TargetCommands, WriteReachesThePart) {
  Open(kWorkedExample);
  EXPECT_EQ(Run("write r 5", WriteCommand, kWrite), 1);
  EXPECT_EQ(wire->TakeLines(), (Lines{"<BRK>", "R", "W RPCTL 5"}));
  EXPECT_EQ(Run("write calib 1f3", WriteCommand, kWrite), 1);  // low 8 bits only
  EXPECT_EQ(wire->TakeLines(), (Lines{"<BRK>", "R", "W CALIB F3"}));
  host.TakeOutput();
  EXPECT_EQ(Run("read", ReadCommand, kRead), 1);
  EXPECT_EQ(host.TakeOutput(), "   Mcon:20 Rpctl:05 Msl:01 Crc:21 Calib:F3 Rar:00 Rcr:00 Rtr:00");
}

// Each refusal comes after the wake and read and before anything is written.
TEST_F(TargetCommands, WriteRefusals) {
  struct {
    const char* options;
    const char* line;
    const char* message;
  } const cases[] = {
      {kWorkedExample, "write ek 5", "   Invalid Register Requested"},
      {kWorkedExample, "write m 5", "   Invalid Register Requested"},  // mcon needs two letters
      {kWorkedExample, "write mcon 12x", "   Unable to convert number."},
      {"model=0", "write msl 1", "   Invalid Register Requested"},
  };
  for (const auto& c : cases) {
    Open(c.options);
    EXPECT_EQ(Run(c.line, WriteCommand, kWrite), 0) << c.line;
    EXPECT_EQ(host.TakeOutput(), c.message) << c.line;
    EXPECT_EQ(wire->TakeLines(), (Lines{"<BRK>", "R"})) << c.line;
  }
}

// Calling the handler directly skips the wake and read. With only the three required registers
// marked as seen, CALIB counts as unreported and nothing is sent.
TEST_F(TargetCommands, WriteOnlyToRegistersTheLastReadReported) {
  Open(kWorkedExample);
  zav.target.partModel = 1;
  zav.target.registersSeen = SEEN_REQUIRED;
  Tokenize("write calib 5");
  EXPECT_EQ(WriteCommand(zav), 0);
  EXPECT_EQ(host.TakeOutput(), "   Invalid Register Requested");
  EXPECT_EQ(wire->TakeLines(), Lines{});
}

TEST_F(TargetCommands, MconIsForModel0Only) {
  Open(kWorkedExample);
  EXPECT_EQ(Run("mcon 0", MconCommand, kMcon), 0);
  EXPECT_EQ(host.TakeOutput(), "   This command is only valid with a QZ8300.");
  EXPECT_EQ(wire->TakeLines(), (Lines{"<BRK>", "R"}));
}

// Models 1 and 2 get MCON and RPCTL writes, model 0 only a bare MCON write. "range 64k 32k" sets
// MCON bit 1 and RPCTL bit 0: 0x20 becomes 22 with RPCTL 1, which is model 5. "128k" sets bits 1
// and 3 and RPCTL bit 0 while keeping the other bits (F2 to FA, FE to FF). On model 0, "8" clears
// bit 3 (2C to 24) and "32" sets it.
TEST_F(TargetCommands, RangeLines) {
  struct {
    const char* options;
    const char* line;
    Lines written;  // after the wake-up and the register read
  } const cases[] = {
      {kWorkedExample, "range 64k 32k", {"W MCON 22", "W RPCTL 1"}},
      {kWorkedExample, "range 64k 32k fixed", {"W MCON 22", "W RPCTL 1"}},
      {kWorkedExample, "range 8k variable", {"W MCON 20", "W RPCTL 0"}},
      {kWorkedExample, "range 8k", {"W MCON 20", "W RPCTL 0"}},
      {"model=2,mcon=f2,rpctl=fe", "range 128k", {"W MCON FA", "W RPCTL FF"}},
      {"model=0,mcon=2c", "range 8", {"W 24"}},
      {"model=0,mcon=24", "range 32", {"W 2C"}},
  };
  for (const auto& c : cases) {
    Open(c.options);
    EXPECT_EQ(Run(c.line, RangeCommand, kRange), 1) << c.line;
    Lines expected{"<BRK>", "R"};
    expected.insert(expected.end(), c.written.begin(), c.written.end());
    EXPECT_EQ(wire->TakeLines(), expected) << c.line;
    EXPECT_EQ(host.TakeOutput(), "") << c.line;
  }
}

// RANGE leaves rangeEnd as it was; only the next status read finds model 5 and 0xFFFF.
TEST_F(TargetCommands, RangeTakesEffectAtTheNextRead) {
  Open(kWorkedExample);
  EXPECT_EQ(Run("range 64k 32k", RangeCommand, kRange), 1);
  EXPECT_EQ(zav.target.rangeEnd, 0x3FFF);  // not recomputed by RANGE
  EXPECT_EQ(Run("status", StatusCommand, kStatus), 1);
  EXPECT_EQ(zav.target.memoryModel, 5);
  EXPECT_EQ(zav.target.rangeEnd, 0xFFFF);
  EXPECT_NE(host.TakeOutput().find("   Fixed - Code: 64K  Data: 32K"), std::string::npos);
}

// Missing, misordered, ambiguous, repeated or unknown words, and sizes model 0 lacks, all give the
// same message and no write.
TEST_F(TargetCommands, RangeRefusals) {
  struct {
    const char* options;
    const char* line;
  } const cases[] = {
      {kWorkedExample, "range"},
      {"model=0", "range"},
      {kWorkedExample, "range fixed 64k 32k"},
      {kWorkedExample, "range 8k fixed"},
      {kWorkedExample, "range 1"},
      {"model=0", "range 16k"},
      {"model=0", "range 8k 8k"},
      {"model=0", "range 3"},
  };
  for (const auto& c : cases) {
    Open(c.options);
    EXPECT_EQ(Run(c.line, RangeCommand, kRange), 0) << c.line;
    EXPECT_EQ(host.TakeOutput(), "   Invalid range arguments - check help.") << c.line;
    EXPECT_EQ(wire->TakeLines(), (Lines{"<BRK>", "R"})) << c.line;
  }
}

// The low bits of MCON are kept: 0x2D's low three bits (5) survive in both FD and 1D, and 0x20's
// low nibble stays 0 in F0 and 40. "65535." writes the same as ffff; 65535 is 0xFFFF in decimal.
TEST_F(TargetCommands, PartitionLines) {
  struct {
    const char* options;
    const char* line;
    const char* written;
  } const cases[] = {
      {"model=0,mcon=2d", "partition 8000", "W FD"},
      {"model=0,mcon=2d", "partition 800", "W 1D"},
      {kWorkedExample, "partition ffff", "W MCON F0"},
      {kWorkedExample, "partition 4000", "W MCON 40"},
      {kWorkedExample, "partition 65535.", "W MCON F0"},
  };
  for (const auto& c : cases) {
    Open(c.options);
    EXPECT_EQ(Run(c.line, PartitionCommand, kPartition), 1) << c.line;
    EXPECT_EQ(wire->TakeLines(), (Lines{"<BRK>", "R", c.written})) << c.line;
    EXPECT_EQ(host.TakeOutput(), "") << c.line;
  }
}

// An address outside the legal list prints that list for the part's model and writes nothing;
// model 1 shows the MODEL12 list.
TEST_F(TargetCommands, PartitionNotInTheListShowsTheList) {
  Open("model=0");
  EXPECT_EQ(Run("partition 7800", PartitionCommand, kPartition), 0);
  EXPECT_EQ(host.TakeOutput(),
            "   Legal Partitions are:"
            "\n      0000  0800  1000  1800  2000  2800  3000  3800  "
            "\n      4000  4800  5000  5800  6000  6800  7000  8000  \n");
  EXPECT_EQ(wire->TakeLines(), (Lines{"<BRK>", "R"}));
  Open(kWorkedExample);
  EXPECT_EQ(Run("partition f000", PartitionCommand, kPartition), 0);
  EXPECT_NE(host.TakeOutput().find("E000  FFFF  \n"), std::string::npos);
}

TEST_F(TargetCommands, IncludeOnAValidLayout) {
  Open(kWorkedExample + std::string(",crc=23"));
  // 0x1000 is CRC index 1, so CRC 0x23 becomes 0x13 with its low nibble kept; "I" then follows the
  // write.
  EXPECT_EQ(Run("include 1000", IncludeCommand, kInclude), 1);
  // Checking on, the modem bit kept.
  EXPECT_EQ(wire->TakeLines(), (Lines{"<BRK>", "R", "W CRC 13", "I"}));
  EXPECT_EQ(host.TakeOutput(), "");
  EXPECT_EQ(Run("read", ReadCommand, kRead), 1);
  EXPECT_NE(host.TakeOutput().find(" Crc:13"), std::string::npos);
}

// The checks are layout-specific, and the case listed for each message has to fail that check
// only. Every refusal still costs a wake and a read, but sends nothing else.
TEST_F(TargetCommands, IncludeRefusals) {
  struct {
    const char* options;
    const char* line;
    const char* message;
  } const cases[] = {
      {"model=0", "include 1000", "   INCLUDE is not supported on this Target Device"},
      {kWorkedExample, "include 0",
       "   Legal CRC Partitions are:"
       "\n      1000  2000  3000  4000  5000  6000  7000  8000  "
       "\n      9000  A000  B000  C000  D000  E000  FFFF  \n"},
      {"model=1,mcon=22,rpctl=00,msl=01", "include ffff",  // memory model 4: code index 8
       "   ERROR: The CRC range is greater than the Code partition."},
      {"model=1,mcon=30,rpctl=00,msl=01", "include 1000",  // 8K range, partition index 3
       "   ERROR: The partition is greater than the range."},
      {"model=1,mcon=20,rpctl=01,msl=01", "include 3000",
       "   ERROR: The CRC range is greater than the Code partition."},
      {"model=1,mcon=20,rpctl=01,msl=00", "include 1000",
       "   ERROR: Can not do includes to DATA space.  MSL = 0"},
      {"model=1,mcon=24,rpctl=01,msl=01", "include 1000",
       "   ERROR: Can not do includes to PES space.  PES = 1"},
  };
  for (const auto& c : cases) {
    Open(c.options);
    EXPECT_EQ(Run(c.line, IncludeCommand, kInclude), 0) << c.line;
    EXPECT_EQ(host.TakeOutput(), c.message) << c.line;
    EXPECT_EQ(wire->TakeLines(), (Lines{"<BRK>", "R"})) << c.line;
  }
}

// "pes on" only sets a flag. Before each later command, the PES write sends MCON with bit 2 set
// (0x20 becomes 24), an empty line from the second CR, and a fresh read. "pes off" is still
// preceded by that write, so the part's MCON keeps bit 2 and status then shows the PES caution.
TEST_F(TargetCommands, PesWritesBeforeEachLaterCommand) {
  Open(kWorkedExample);
  EXPECT_EQ(Run("pes on", PesCommand, kPes), 1);
  EXPECT_EQ(wire->TakeLines(), (Lines{"<BRK>", "R"}));  // takes effect from the next command

  EXPECT_EQ(Run("read", ReadCommand, kRead), 1);
  // Two CRs: the part sees an empty line after the write; then a fresh read.
  EXPECT_EQ(wire->TakeLines(), (Lines{"<BRK>", "R", "W MCON 24", "", "R"}));
  EXPECT_EQ(host.TakeOutput(), "   Mcon:24 Rpctl:01 Msl:01 Crc:21 Calib:80 Rar:00 Rcr:00 Rtr:00");

  // A command that does not talk to the part is preceded by the write too.
  zav.targetHooks->WritePesBeforeCommand(zav);
  EXPECT_EQ(wire->TakeLines(), (Lines{"W MCON 24", "", "R"}));

  EXPECT_EQ(Run("pes off", PesCommand, kPes), 1);
  EXPECT_EQ(wire->TakeLines(), (Lines{"<BRK>", "R", "W MCON 24", "", "R"}));
  EXPECT_EQ(zav.target.pesOn, 0);

  host.TakeOutput();
  EXPECT_EQ(Run("status", StatusCommand, kStatus), 1);
  EXPECT_EQ(wire->TakeLines(), (Lines{"<BRK>", "R"}));
  EXPECT_NE(host.TakeOutput().find(" <PES Enabled: Writing to Peripherial Space>"),
            std::string::npos);
}

// Model 0 refuses PES and the flag stays 0. No argument toggles the flag. An unknown option prints
// a message but returns 1 and leaves the flag as it was.
TEST_F(TargetCommands, PesChoices) {
  Open("model=0");
  EXPECT_EQ(Run("pes on", PesCommand, kPes), 0);
  EXPECT_EQ(host.TakeOutput(), "   PES not supported on this Target Device");
  EXPECT_EQ(zav.target.pesOn, 0);

  Open(kWorkedExample);
  EXPECT_EQ(Run("pes", PesCommand, kPes), 1);  // toggles
  EXPECT_EQ(zav.target.pesOn, 1);
  EXPECT_EQ(Run("pes maybe", PesCommand, kPes), 1);
  EXPECT_EQ(host.TakeOutput(), "   Illegal option, use ON or OFF.\n");
  EXPECT_EQ(zav.target.pesOn, 1);
}

}  // namespace
}  // namespace zav
