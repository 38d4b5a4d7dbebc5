// The board's clock chip: its registers at 1000h while MCON bit 2 is set,
// its transfer-enable and oscillator bits.
#include "sim/sim_clock_chip.h"

#include <gtest/gtest.h>

#include "sim_client.h"

namespace zav::test {
namespace {

constexpr uint64_t kSecond = 1000000;

// The fourteen clock bytes from the first record of "D 1000 100D".
std::vector<int> ReadClock(SimClient& client) {
  std::string record = Lines(client.Exchange("D 1000 100D"))[1];
  std::vector<int> bytes;
  for (size_t i = 9; i + 2 < record.size() - 1; i += 2) {
    bytes.push_back(std::stoi(record.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

TEST(SimClock, RegistersAppearAtThousandHexOnlyWithMconBit2) {
  SimClient client;  // the fake host's clock: 4 July 1998, 10:00
  client.Wake();
  client.Exchange("F 5A 1000 100D");
  EXPECT_EQ(ReadClock(client), std::vector<int>(14, 0x5A));  // plain memory
  client.Exchange("W MCON 24");
  std::vector<int> clock = ReadClock(client);
  ASSERT_EQ(clock.size(), 14u);
  EXPECT_EQ(clock[2], 0x00);    // minutes
  EXPECT_EQ(clock[4], 0x10);    // hours
  EXPECT_EQ(clock[8], 0x04);    // day
  EXPECT_EQ(clock[9], 0x07);    // month, oscillator running
  EXPECT_EQ(clock[0xA], 0x98);  // year
  EXPECT_EQ(clock[0xB], 0x80);  // transfer enabled
  client.Exchange("W MCON 20");
  EXPECT_EQ(ReadClock(client), std::vector<int>(14, 0x5A));  // the memory underneath kept
}

// The host's way to set the clock: clear 0Bh bit 7, load all fourteen
// registers in one record with 0Bh = 8Ch, then read it back later.
TEST(SimClock, SetByOneRecordThenRunsOnHostTime) {
  SimClient client;
  client.Wake();
  client.Exchange("W MCON 24");
  client.Exchange("F 0 100B 100B");
  client.Clear();
  client.Send("L\r:0E10000025304500130000000447988C0000C6\r:00000001FF\r");
  client.RunUntilPrompt();
  EXPECT_EQ(client.Text(), "L\r\n>");
  client.Run(2 * kSecond);
  std::vector<int> clock = ReadClock(client);
  EXPECT_EQ(clock[1], 0x32);  // 30.25 s plus two seconds and the exchanges
  EXPECT_EQ(clock[2], 0x45);
  EXPECT_EQ(clock[4], 0x13);
  EXPECT_EQ(clock[8], 0x04);
  EXPECT_EQ(clock[9], 0x47);  // month 7 with the stored bit 6
  EXPECT_EQ(clock[0xA], 0x98);
  EXPECT_EQ(clock[0xB], 0x8C);
}

TEST(SimClockChip, TransferDisabledFreezesReadsAndBuffersWrites) {
  SimClockChip chip({2005, 12, 31, 23, 59, 58, 0}, 0);
  chip.Write(0x0B, 0x00, 1 * kSecond);  // freeze at 23:59:59
  EXPECT_EQ(chip.Read(1, 5 * kSecond), 0x59);
  chip.Write(0x0B, 0x80, 5 * kSecond);  // nothing written: live again
  EXPECT_EQ(chip.Read(1, 5 * kSecond), 0x03);
  EXPECT_EQ(chip.Read(8, 5 * kSecond), 0x01);  // 1 January
  EXPECT_EQ(chip.Read(9, 5 * kSecond), 0x01);
  EXPECT_EQ(chip.Read(0x0A, 5 * kSecond), 0x06);  // 2006

  chip.Write(0x0B, 0x00, 6 * kSecond);
  chip.Write(2, 0x30, 6 * kSecond);  // minutes into the frozen copy
  EXPECT_EQ(chip.Read(2, 6 * kSecond), 0x30);
  chip.Write(0x0B, 0x80, 7 * kSecond);  // loads the counter from the copy
  EXPECT_EQ(chip.Read(2, 8 * kSecond), 0x30);
  EXPECT_EQ(chip.Read(1, 8 * kSecond), 0x05);  // 04 frozen, one second since
}

TEST(SimClockChip, StoppedOscillatorHoldsTheTime) {
  SimClockChip chip({1998, 7, 4, 13, 45, 30, 25}, 0);
  chip.Write(9, 0x87, 0);  // month 7, oscillator off
  EXPECT_EQ(chip.Read(9, 10 * kSecond), 0x87);
  EXPECT_EQ(chip.Read(1, 10 * kSecond), 0x30);
  chip.Write(9, 0x07, 10 * kSecond);  // on again: counts from where it stood
  EXPECT_EQ(chip.Read(9, 12 * kSecond), 0x07);
  EXPECT_EQ(chip.Read(1, 12 * kSecond), 0x32);
  EXPECT_EQ(chip.Read(0, 12 * kSecond), 0x25);
  chip.Write(3, 0xA5, 0);  // a plain register keeps what is written
  EXPECT_EQ(chip.Read(3, 99 * kSecond), 0xA5);
}

}  // namespace
}  // namespace zav::test
