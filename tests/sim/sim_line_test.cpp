// The line's timing, flow control, back-pressure and faults.
#include <gtest/gtest.h>

#include "sim_client.h"

namespace zav::test {
namespace {

constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;

double CharacterMicros(uint16_t divisor) {
  return 11.0 * divisor * 1e6 / 115200.0;
}

TEST(SimWire, EveryCharacterTakesElevenBitTimesAtTheDivisorsRate) {
  struct Case {
    uint16_t divisor;
    size_t count;
  } cases[] = {{12, 96}, {1, 1152}, {96, 12}, {3, 384}, {1, 1}};
  for (const Case& c : cases) {
    SimClient client;
    ASSERT_TRUE(client.device->SetDivisor(c.divisor));
    uint64_t start = client.host.NowMicros();
    client.Send(std::string(c.count, '\n'));
    ASSERT_TRUE(client.device->Drain());
    EXPECT_NEAR(static_cast<double>(client.host.NowMicros() - start),
                c.count * CharacterMicros(c.divisor), 1.0)
        << "divisor " << c.divisor;
  }
}

TEST(SimWire, EchoComesBackAfterTwoCharacterTimesAndAnswersFlowBackToBack) {
  SimClient client;
  client.Wake();
  client.Clear();
  client.device->SetDivisor(1);
  uint64_t sent = client.host.NowMicros();
  client.Send("D 0 FFF\r");
  client.RunUntilPrompt();
  EXPECT_NEAR(static_cast<double>(client.received.front().micros - sent), 2 * CharacterMicros(1),
              1.0);
  // From the first record on, the part sends without gaps: one character
  // time per byte.
  size_t first = client.Text().find(':');
  const ReceivedByte& from = client.received[first];
  const ReceivedByte& to = client.received.back();
  EXPECT_NEAR(static_cast<double>(to.micros - from.micros),
              (client.received.size() - 1 - first) * CharacterMicros(1), 1.0);
}

// The host sends XOFF when a record line has arrived, as DUMP does: the part
// finishes the line it is sending and starts no other until XON.
TEST(SimWire, XoffPausesADumpBetweenLinesUntilXon) {
  for (bool ignoreXoff : {false, true}) {
    SimClient client(ignoreXoff ? "ignorexoff" : "");
    client.Wake();
    client.Clear();
    int lineEnds = 0;
    client.onByte = [&](uint8_t byte) {
      if (byte == '\n' && ++lineEnds == 2) client.device->Write(&kXoff, 1);  // from the sink
      return true;
    };
    client.Send("D 0 FF\r");
    client.Run(1000000);
    std::vector<std::string> lines = Lines(client.Text());
    if (ignoreXoff) {
      EXPECT_EQ(lines.size(), 11u);  // echo, 8 records, end record, prompt
      continue;
    }
    ASSERT_EQ(lines.size(), 3u);  // echo, the record that ended, the one under way
    EXPECT_EQ(lines[2].substr(0, 9), ":20002000");
    client.device->Write(&kXon, 1);
    client.RunUntilPrompt();
    lines = Lines(client.Text());
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[9], ":00000001FF\n");
    EXPECT_EQ(lines[10], ">");
  }
}

TEST(SimWire, ARefusedByteIsHeldAndOfferedAgainAfterResume) {
  SimClient client;
  bool refuse = true;
  int offersOfF = 0;
  client.onByte = [&](uint8_t byte) {
    if (byte == 'F') ++offersOfF;
    return !(refuse && byte == 'F');
  };
  client.device->SetBreak(true);
  client.Run(330000);
  client.device->SetBreak(false);
  client.Send("\r");
  client.Run(1000000);
  EXPECT_EQ(client.Text(), "\r\nQZ8301");
  refuse = false;
  client.device->ResumeReceiving();
  client.RunUntilPrompt();
  EXPECT_EQ(client.Text(), "\r\nQZ8301FP LOADER VER 2.2\r\n>");
  EXPECT_EQ(offersOfF, 2);
}

TEST(SimWire, BytesWaitWhileNoSinkAndAreHandedOverOnStart) {
  SimClient client;
  client.onByte = [&](uint8_t) {
    client.device->StopReceiving();  // from inside the sink: never called again
    return true;
  };
  client.Wake();
  EXPECT_EQ(client.Text(), "\r");
  client.Run(500000);
  EXPECT_EQ(client.Text(), "\r");
  client.onByte = nullptr;
  client.device->StartReceiving([&](uint8_t byte) {
    client.received.push_back({client.host.NowMicros(), byte});
    return true;
  });
  client.Run(1000);
  EXPECT_EQ(client.Text(), "\r\nQZ8301FP LOADER VER 2.2\r\n>");
}

TEST(SimFaults, SilentAndFullyLossyPartsNeverAnswer) {
  for (const char* options : {"silent", "lose=1"}) {
    SimClient client{std::string(options)};
    EXPECT_EQ(client.Wake(), "") << options;
    EXPECT_EQ(client.Exchange("R"), "") << options;
    client.device->SetModemLines({false, false, false, false});
    client.device->SetModemLines({true, false, false, false});
    client.Run(1000000);
    EXPECT_EQ(client.Text(), "") << options;
    EXPECT_EQ(client.device->Failure(), "");
  }
}

std::string NoisyTranscript(const std::string& options) {
  SimClient client(options);
  std::string text = client.Wake();
  text += client.Exchange("R");
  text += client.Exchange("D 0 7F");
  return text;
}

TEST(SimFaults, LostAndGarbledBytesFollowTheSeed) {
  std::string clean = NoisyTranscript("");
  for (const char* fault : {"lose=0.05", "garble=0.05"}) {
    std::string options = std::string(fault) + ",seed=7";
    std::string noisy = NoisyTranscript(options);
    EXPECT_NE(noisy, clean) << fault;
    EXPECT_EQ(NoisyTranscript(options), noisy) << fault;
    EXPECT_NE(NoisyTranscript(std::string(fault) + ",seed=8"), noisy) << fault;
  }
}

TEST(SimFaults, SlowPartAnswersAfterTheGivenDelay) {
  SimClient client("slow=300ms");
  client.Wake();
  client.Clear();
  uint64_t sent = client.host.NowMicros();
  client.Send("R\r");
  client.RunUntilPrompt();
  size_t answer = client.Text().find("MCON");
  ASSERT_NE(answer, std::string::npos);
  uint64_t delay = client.received[answer].micros - sent;
  EXPECT_GE(delay, 300000u);
  EXPECT_LT(delay, 310000u);
}

TEST(SimFaults, LoadErrorRejectsEveryDataRecord) {
  SimClient client("loaderror");
  client.Wake();
  client.Clear();
  client.Send("L\r:0300300002337A1E\r:00000001FF\r");
  client.RunUntilPrompt();
  EXPECT_EQ(client.Text(), "L\r\nE:WRITE 0030\r\n>");
  EXPECT_EQ(Lines(client.Exchange("D 30 30"))[1], ":0100300000CF\n");
}

}  // namespace
}  // namespace zav::test
