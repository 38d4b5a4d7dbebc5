// CRC against the simulated part (which computes CRC16 with polynomial 1021h
// from FFFFh) and against a scripted part for answers the simulation never gives.
#include "image/crc_command.h"

#include <gtest/gtest.h>

#include "support/scripted_peer.h"
#include "support/sim_part_fixture.h"

namespace zav {
namespace {

using testing::Lines;

constexpr int16_t kCrc = 4;  // command table position

class CrcCommandTest : public testing::SimPartTest {};

TEST_F(CrcCommandTest, ShowsThePartsCrc) {
  Open("model=1");  // rangeEnd 3FFF
  // "123456789" at 0: its CRC16 (1021h, from FFFFh) is 29B1.
  SendLine(zav, "L");
  SendLine(zav,
           ":09000000313233343536373839"
           "1A");
  SendToPart(":00000001FF");
  EXPECT_EQ(Run("crc 0 8", CrcCommand, kCrc), 1);
  EXPECT_EQ(host.TakeOutput(), "   crc = 29B1");
  // The part is first woken with a break and its registers are read with "R", and only then is the
  // C command sent, with its addresses in upper-case hex.
  EXPECT_EQ(wire->TakeLines(), (Lines{"<BRK>", "R", "C 0 8"}));
}

TEST_F(CrcCommandTest, AddressDefaultsAndRefusals) {
  struct {
    const char* options;
    const char* line;
    int result;
    Lines sent;  // after the wake-up and the register read
    const char* output;
  } const cases[] = {
      {"model=1", "crc", 1, {"C 0 3FFF"}, "   crc = "},
      {"model=1", "crc 100", 1, {"C 100 3FFF"}, "   crc = "},
      {"model=1", "crc 3fff 3fff", 1, {"C 3FFF 3FFF"}, "   crc = "},
      {"model=0,version=2.1,mcon=88", "crc", 1, {"C 0 7FFF"}, "   crc = "},
      {"model=0,version=1.2", "crc", 0, {}, "   CRC is not supported on this Target Device"},
      {"model=1", "crc 4000", 0, {}, "   Beginning address is greater than the current range."},
      {"model=1", "crc 200 100", 0, {}, "   Beginning address is greater than ending address."},
      {"model=1", "crc 0 4000", 0, {}, "   Ending address is greater than the current range."},
      {"model=1", "crc 1x", 0, {}, "   Unable to convert number."},
  };
  // Addresses are taken as hex and sent upper-case. A missing end address becomes the range end,
  // which the model=0, version 2.1, mcon=88 case puts at 7FFF. A refused command sends nothing
  // after the register read.
  for (const auto& c : cases) {
    Open(c.options);
    EXPECT_EQ(Run(c.line, CrcCommand, kCrc), c.result) << c.options << " " << c.line;
    Lines expected{"<BRK>", "R"};
    expected.insert(expected.end(), c.sent.begin(), c.sent.end());
    EXPECT_EQ(wire->TakeLines(), expected) << c.line;
    const std::string output = host.TakeOutput();
    EXPECT_EQ(output.substr(0, std::string(c.output).size()), c.output) << c.line;
    if (c.result == 1) {
      // Thirteen is the nine characters of "   crc = " plus four hex digits.
      EXPECT_EQ(output.size(), 13u) << output;  // four digits
    }
  }
}

TEST_F(CrcCommandTest, AnswersWithoutAValue) {
  struct {
    const char* answer;
    int result;
    const char* output;
  } const cases[] = {
      {"\r\nCRC = 0A\r\n>", 1, "   crc = 000A"},
      {"\r\nCRC =1d0f7\r\n>", 1, "   crc = 1D0F"},  // at most four digits
      {"\r\nCRC = -1\r\n>", 1, "   crc = FFFF"},    // never wider than four digits
      {"\r\nCRC = zz\r\n>", 0, "   Unable to calculate CRC value"},
      {"\r\nERROR\r\n>", 0, ""},
      {"\r\nCRC = 1234", 0, "   Prompt not seen.  Connection may have been lost."},
  };
  for (const auto& c : cases) {
    auto peer = std::make_unique<testing::ScriptedPeer>(host);
    // The scripted part answers each carriage return with the case's canned reply, 2000 µs later
    // on the host's clock.
    peer->onByte = [&c, this](testing::ScriptedPeer& p, uint8_t byte) {
      if (byte == '\r') p.Deliver(c.answer, host.NowMicros() + 2000);
    };
    PortOpen(zav, 1, std::move(peer));
    // The target is reset for each case so nothing from the previous case carries over. Model 1
    // with range end 3FFF makes a bare "crc" cover 0 to 3FFF.
    zav.target = TargetInfo{};
    zav.target.partModel = 1;
    zav.target.rangeEnd = 0x3FFF;
    Tokenize("crc");
    EXPECT_EQ(CrcCommand(zav), c.result) << c.answer;
    // A value that is read is shown as exactly four upper-case hex digits. "ERROR" fails silently,
    // and a reply with no prompt reports a lost connection.
    EXPECT_EQ(host.TakeOutput(), c.output) << c.answer;
  }
}

}  // namespace
}  // namespace zav
