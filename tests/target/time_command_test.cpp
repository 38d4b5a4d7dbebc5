// TIME: the clock chip's registers, lines and records, and the command
// against the simulated part, whose clock chip starts from the host's date
// and time.
#include "target/time_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "support/sim_part_fixture.h"
#include "target/hex_record.h"

namespace zav {
namespace {

using testing::Lines;

constexpr int16_t kTime = 45;  // command table position
constexpr LocalDateTime kJuly4th{1998, 7, 4, 13, 45, 30, 25};

TEST(TimeRegisters, Bcd) {
  EXPECT_EQ(ToBcd(1998), 0x98);
  EXPECT_EQ(ToBcd(2005), 0x05);
  EXPECT_EQ(ToBcd(59), 0x59);
  EXPECT_EQ(FromBcd(0x45), 45);
  EXPECT_EQ(FromBcd(0x09), 9);
}

TEST(TimeRegisters, SetRecord) {
  struct {
    LocalDateTime now;
    const char* record;
  } const cases[] = {
      {kJuly4th, ":0E10000025304500130000000447988C0000C6"},
      {{2005, 12, 31, 23, 59, 58, 7}, ":0E10000007585900230000003152058C0000F3"},
  };
  for (const auto& c : cases) {
    RecordBuffer record;
    FillClockRecord(record, c.now);
    std::array<char, kRecordLineCapacity> line{};
    FormatDataRecord(record, line);
    EXPECT_STREQ(line.data(), c.record);
  }
}

TEST(TimeRegisters, Lines) {
  struct {
    std::array<uint16_t, 11> registers;  // 0 to 0Ah
    const char* chipLine;
  } const cases[] = {
      {{0x25, 0x30, 0x45, 0, 0x13, 0, 0, 0, 0x04, 0x07, 0x98}, "   QZ4471: 7/4/98 13:45:30.25\n"},
      {{0x05, 0x30, 0x45, 0, 0x13, 0, 0, 0, 0x04, 0x07, 0x98}, "   QZ4471: 7/4/98 13:45:30.5\n"},
      // Oscillator-off and stored bits are masked off month, day and hours.
      {{0x99, 0x02, 0x03, 0xFF, 0xC1, 0, 0, 0, 0xC9, 0xD2, 0x05},
       "   QZ4471: 12/9/5 01:03:02.99\n"},
  };
  for (const auto& c : cases) {
    RecordBuffer record;
    std::copy(c.registers.begin(), c.registers.end(), record.data.begin());
    EXPECT_EQ(FormatChipLine(record), c.chipLine);
  }
  EXPECT_EQ(FormatPcLine(kJuly4th), "       PC: 7/4/98 13:45:30.25\n");
  EXPECT_EQ(FormatPcLine({2005, 1, 2, 3, 4, 5, 6}), "       PC: 1/2/5 03:04:05.6\n");
}

class TimeCommandTest : public testing::SimPartTest {
 protected:
  void SetUp() override {
    host.pinnedNow = kJuly4th;
    Open("model=1");
  }
  const Lines kPrepared{"<BRK>", "R"};
  Lines Prepared(const Lines& sent) {
    Lines lines = kPrepared;
    lines.insert(lines.end(), sent.begin(), sent.end());
    return lines;
  }
};

TEST_F(TimeCommandTest, SetWritesThePcTime) {
  EXPECT_EQ(Run("time set", TimeCommand, kTime), 1);
  EXPECT_EQ(wire->TakeLines(),
            Prepared({"W MCON 24", "D 1000 101F", "F 0 100B 100B", "L",
                      ":0E10000025304500130000000447988C0000C6", ":00000001FF"}));
  EXPECT_EQ(host.TakeOutput(), "");
  EXPECT_EQ(zav.recordBuffer.address, 0x1000);
  EXPECT_EQ(zav.recordBuffer.byteCount, 14);
}

TEST_F(TimeCommandTest, SetFailsWhenThePartRefusesTheRecord) {
  Open("model=1,loaderror");
  EXPECT_EQ(Run("time set", TimeCommand, kTime), 0);
  EXPECT_EQ(host.TakeOutput(), "   The Target Device refused the write.");
}

TEST_F(TimeCommandTest, ReadShowsChipAndPc) {
  // Set the chip to another time than it started with, then read it.
  host.pinnedNow = LocalDateTime{2005, 12, 31, 23, 59, 58, 7};
  EXPECT_EQ(Run("time s", TimeCommand, kTime), 1);
  wire->TakeLines();
  host.pinnedNow = kJuly4th;
  EXPECT_EQ(Run("time r", TimeCommand, kTime), 1);
  // The PES bit stays set in the part; register 0Bh is 8Ch after SET.
  EXPECT_EQ(wire->TakeLines(),
            Prepared({"W MCON 24", "D 1000 101F", "F c 100B 100B", "F 8c 100B 100B"}));
  // The chip has run on for a moment since it was set.
  const std::string output = host.TakeOutput();
  const std::string chipStart = "   QZ4471: 12/31/5 23:59:5";
  const std::string pcLine = "\n       PC: 7/4/98 13:45:30.25\n";
  EXPECT_EQ(output.substr(0, chipStart.size()), chipStart) << output;
  ASSERT_GT(output.size(), pcLine.size());
  EXPECT_EQ(output.substr(output.size() - pcLine.size()), pcLine) << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2) << output;
}

TEST_F(TimeCommandTest, OscillatorOffAndOnTouchOnlyBit7) {
  EXPECT_EQ(Run("time set", TimeCommand, kTime), 1);  // month register 47h
  wire->TakeLines();
  EXPECT_EQ(Run("time of", TimeCommand, kTime), 1);
  EXPECT_EQ(wire->TakeLines(), Prepared({"W MCON 24", "D 1000 101F", "F c7 1009 1009"}));
  EXPECT_EQ(Run("time on", TimeCommand, kTime), 1);
  EXPECT_EQ(wire->TakeLines(), Prepared({"W MCON 24", "D 1000 101F", "F 47 1009 1009"}));
  EXPECT_EQ(Run("time off", TimeCommand, kTime), 1);
  EXPECT_EQ(wire->TakeLines(), Prepared({"W MCON 24", "D 1000 101F", "F c7 1009 1009"}));
  EXPECT_EQ(host.TakeOutput(), "");
}

TEST_F(TimeCommandTest, Refusals) {
  // One letter does not tell off from on; the write and read-back happen first.
  for (const char* line : {"time o", "time x", "time offf"}) {
    EXPECT_EQ(Run(line, TimeCommand, kTime), 0) << line;
    EXPECT_EQ(host.TakeOutput(), "   Argument must be one of: OFf ON Read Set") << line;
    EXPECT_EQ(wire->TakeLines(), Prepared({"W MCON 24", "D 1000 101F"})) << line;
  }

  Open("model=0");
  EXPECT_EQ(Run("time read", TimeCommand, kTime), 0);
  EXPECT_EQ(host.TakeOutput(), "   TIME command not supported on this Target Device");
  EXPECT_EQ(wire->TakeLines(), kPrepared);
}

TEST_F(TimeCommandTest, ReadBackWithoutAllRegisters) {
  // A loader that answers in records of 8 bytes: registers 8 to 0Dh would be
  // missing, so nothing is shown or written from them.
  Open("model=2,record=8");
  for (const char* line : {"time off", "time on", "time read"}) {
    EXPECT_EQ(Run(line, TimeCommand, kTime), 0) << line;
    EXPECT_EQ(host.TakeOutput(), "\n Unable to get memory data ") << line;
    EXPECT_EQ(wire->TakeLines(), Prepared({"W MCON 24", "D 1000 101F"})) << line;
  }
  // SET writes every register afresh; the control register it did not read
  // is cleared of its transfer bit as SET leaves it.
  EXPECT_EQ(Run("time set", TimeCommand, kTime), 1);
  EXPECT_EQ(host.TakeOutput(), "");
  EXPECT_EQ(wire->TakeLines(),
            Prepared({"W MCON 24", "D 1000 101F", "F c 100B 100B", "L",
                      ":0E10000025304500130000000447988C0000C6", ":00000001FF"}));
  // A read-back that brought no register still stops SET.
  OpenScripted([](const std::string& line) -> std::string {
    return line.rfind("D ", 0) == 0 ? "\r\n:00000001FF\r\n>" : "\r\n>";
  });
  zav.target.partModel = 2;
  EXPECT_EQ(RunUnprepared("time set", TimeCommand), 0);
  EXPECT_EQ(host.TakeOutput(), "\n Unable to get memory data ");
}

}  // namespace
}  // namespace zav
