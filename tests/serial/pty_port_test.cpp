// The driver and the commands on a real tty device: the program opens the
// slave of a pseudo-terminal as COM1, the test is the peer on the master.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/tty_serial_device.h"
#include "serial/echo_wait_override_commands.h"
#include "serial/link_commands.h"
#include "serial/pty_pair.h"
#include "serial/serial_driver.h"
#include "serial/serial_fixture.h"

namespace zav {
namespace {

using testing::PtyPair;

// Polls `condition` until it holds or `timeoutMs` of real time passed; the
// reader thread runs on its own, so results arrive at no fixed moment.
template <typename Condition>
bool WaitUntil(Condition condition, int timeoutMs = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

class PtyPortTest : public ::testing::Test {
 protected:
  PtyPortTest() {
    host.deviceFactory = [](const std::string& path, std::string& error) {
      return OpenTtySerialDevice(path, error);
    };
    host.SetEnv("ZAV_COM1", pty.SlavePath());
  }
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    ASSERT_EQ(Run(ComCommand, "com 1"), 1);
    ASSERT_EQ(host.TakeOutput(), "");
  }
  int16_t Run(CommandHandler handler, const char* line) {
    return testing::RunHandler(zav, handler, line);
  }
  bool AwaitWaiting(uint16_t count) {
    return WaitUntil([&] { return zav.ring.waiting.load() >= count; });
  }

  PtyPair pty;
  FakeHost host;
  Zav zav{host};
};

TEST_F(PtyPortTest, EchoSendsTheTextWithItsEscapes) {
  const std::pair<const char*, std::string> cases[] = {
      {"echo hello\n", "hello\n"},
      {"echo hi\\n\n", "hi\r\n"},
      {"echo \\015\n", "\r\n"},
      {"echo \\377\n", "\x7f\n"},
      {"echo \\8\n", "\\8\n"},
      {"echo \\1011\n", "A1\n"},
      {"echo \\0\\n", std::string("\0\r", 2)},
      {"echo a b\\\n", "a b\\\n"},
      {"echo a\\", "a\\"},
      {"  echo x\n", " echo x\n"},  // the text starts after the first blank
      {"echo,hi\n", "hi\n"},        // no blank: after the character ending the word
      {"echo\thi there\n", "there\n"},
      {"echo\thi\n", "hi\n"},
      {"echo\"hi\"\n", "hi\"\n"},
      {"\techo,hi\n", "echo,hi\n"},  // as with a leading blank, the word goes too
  };
  for (const auto& [line, bytes] : cases) {
    EXPECT_EQ(Run(EchoCommand, line), 1) << line;
    EXPECT_EQ(pty.Receive(bytes.size(), 5000), bytes) << line;
    EXPECT_EQ(pty.ReceiveAvailable(), "") << line;
  }
}

TEST_F(PtyPortTest, EchoWithoutTextSendsNothing) {
  EXPECT_EQ(Run(EchoCommand, "echo\n"), 1);
  EXPECT_EQ(pty.ReceiveAvailable(), "");
}

TEST_F(PtyPortTest, EchoShowsWhatHasArrivedAndNothingMore) {
  ASSERT_TRUE(pty.Send("ok\r\n>"));
  ASSERT_TRUE(AwaitWaiting(5));
  EXPECT_EQ(Run(EchoCommand, "echo r\n"), 1);
  EXPECT_EQ(host.TakeOutput(), "ok\r\n>");
  EXPECT_EQ(zav.ring.waiting, 0);
  EXPECT_EQ(pty.Receive(2, 5000), "r\n");
}

TEST_F(PtyPortTest, SpeedAndReloadSetTheLineSpeed) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"speed 57600", 57600}, {"speed 14400", 14400}, {"speed 300", 300},
      {"reload 16", 7200},    {"reload 7", 16457},    {"speed 9600", 9600},
  };
  for (const auto& [line, baud] : cases) {
    CommandHandler handler = line[0] == 's' ? SpeedCommand : ReloadCommand;
    EXPECT_EQ(Run(handler, line), 1) << line;
    EXPECT_EQ(pty.SlaveBaud(), baud) << line;
    // A standard rate after a custom one must not leave the input behind.
    EXPECT_EQ(pty.SlaveInputBaud(), baud) << line;
  }
}

TEST_F(PtyPortTest, ADeviceThatCannotBeOpenedIsNamedWithTheReason) {
  host.SetEnv("ZAV_COM2", "/nonexistent/ttyUSB7");
  host.SetEnv("ZAV_COM3", "/dev/null");
  EXPECT_EQ(Run(ComCommand, "com 2"), -2);
  EXPECT_EQ(host.TakeOutput(),
            "   Unable to open /nonexistent/ttyUSB7: No such file or directory\n");
  EXPECT_EQ(Run(ComCommand, "com 3"), -2);
  EXPECT_EQ(host.TakeOutput(), "   Unable to open /dev/null: not a serial device\n");
  EXPECT_EQ(zav.port.number, 1);
}

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
  return bytes;
}

// Reads one received byte, waiting (real time) for it; -1 on time-out.
int ReadWaiting(Zav& zav) {
  if (!WaitUntil([&] { return zav.ring.waiting.load() > 0; })) return -1;
  return RingRead(zav);
}

TEST_F(PtyPortTest, AFloodGetsOneXoffAndTheDrainedRingOneXon) {
  const std::string sent = Pattern(10000);
  ASSERT_TRUE(pty.Send(sent));
  ASSERT_TRUE(WaitUntil([&] { return zav.ring.deviceHeld.load(); }));
  EXPECT_EQ(zav.ring.waiting, 4096);
  // The XOFF was written before the ring filled up.
  EXPECT_EQ(pty.ReceiveAvailable(), "\x13");
  EXPECT_EQ(zav.ring.flowOn, 0);

  // Read the ring slowly enough that the held bytes refill it before it
  // falls back to 3072: the line then sees no second XOFF.
  size_t got = 0;
  for (; got < sent.size(); ++got) {
    ASSERT_TRUE(WaitUntil([&] {
      uint16_t waiting = zav.ring.waiting.load();
      return waiting >= 3500 || got + waiting == sent.size();
    })) << got;
    ASSERT_EQ(ReadWaiting(zav), static_cast<uint8_t>(sent[got]) & 0x7F) << got;
  }
  EXPECT_EQ(zav.ring.waiting, 0);
  EXPECT_EQ(zav.ring.flowOn, 1);
  EXPECT_EQ(pty.ReceiveAvailable(), "\x11");
}

TEST_F(PtyPortTest, APeerIgnoringXoffLosesNothing) {
  const std::string sent = Pattern(1 << 20);
  std::thread peer([&] { pty.Send(sent); });
  std::string mismatch;
  for (size_t got = 0; got < sent.size() && mismatch.empty(); ++got) {
    int byte = ReadWaiting(zav);
    uint16_t waiting = zav.ring.waiting.load();
    if (byte != (static_cast<uint8_t>(sent[got]) & 0x7F) || waiting > 4096) {
      mismatch = "byte " + std::to_string(got) + " read " + std::to_string(byte) + " waiting " +
                 std::to_string(waiting);
    }
    // Our XON/XOFF bytes go to the peer, which ignores them.
    if (got % 65536 == 0) pty.ReceiveAvailable();
  }
  peer.join();
  EXPECT_EQ(mismatch, "");
  EXPECT_EQ(zav.ring.waiting, 0);
  EXPECT_EQ((zav.ring.head - zav.ring.tail) & kRingMask, 0);
}

TEST_F(PtyPortTest, SelectingTheOpenPortAgainLosesNoHeldByte) {
  const std::string sent = Pattern(7000);
  ASSERT_TRUE(pty.Send(sent));
  ASSERT_TRUE(WaitUntil([&] { return zav.ring.deviceHeld.load(); }));
  ASSERT_EQ(Run(ComCommand, "com 1"), 1);
  for (size_t got = 0; got < sent.size(); ++got) {
    ASSERT_EQ(ReadWaiting(zav), static_cast<uint8_t>(sent[got]) & 0x7F) << got;
  }
}

TEST(PtyUnplugged, AVanishedPeerIsReportedAndNothingHangs) {
  auto pty = std::make_unique<PtyPair>();
  ASSERT_TRUE(pty->ok());
  const std::string path = pty->SlavePath();
  FakeHost host;
  host.deviceFactory = [](const std::string& p, std::string& error) {
    return OpenTtySerialDevice(p, error);
  };
  host.SetEnv("ZAV_COM1", path);
  Zav zav(host);
  ASSERT_EQ(testing::RunHandler(zav, ComCommand, "com 1"), 1);
  pty.reset();
  ASSERT_TRUE(WaitUntil([&] { return !zav.port.device->Failure().empty(); }));
  EXPECT_FALSE(SendLine(zav, "r"));
  EXPECT_FALSE(zav.port.device->Drain());
  SendBreak(zav);
  EXPECT_EQ(testing::RunHandler(zav, EchoCommand, "echo r\n"), 1);
  EXPECT_EQ(testing::RunHandler(zav, ComCommand, "com 1"), -2);
  EXPECT_EQ(host.TakeOutput().rfind("   Unable to open " + path + ": ", 0), 0u);
  PortClose(zav);
}

}  // namespace
}  // namespace zav

namespace zav {
namespace {

TEST(RealUartCheck, PtysAndOtherFilesAreNoUarts) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  for (const std::string& path :
       {pty.SlavePath(), std::string("/dev/null"), std::string("/nonexistent/ttyS9")}) {
    EXPECT_FALSE(IsRealUartDevice(path)) << path;
  }
}

}  // namespace
}  // namespace zav
