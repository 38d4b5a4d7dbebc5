// Network serial ports against ser2net serving a pty (the test plays the
// far end of the serial line on the pty's master), and against a server in
// the test for what ser2net cannot be made to do: stop reading, record a purge.
#include "platform/net_serial_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/break_signal.h"
#include "platform/com_port_option.h"
#include "platform/wake_pipe.h"
#include "serial/pty_pair.h"
#include "support/rfc2217_test_server.h"
#include "support/ser2net_server.h"

namespace zav {
namespace {

using testing::PtyPair;
using testing::Rfc2217TestServer;
using testing::Ser2netServer;

TEST(ComPortOption, RequestsAndAnswersCodeAsOnTheWire) {
  EXPECT_EQ(EncodeComPortRequest(ComPortCommand::kSetBaudRate, 19200),
            std::string("\x01\x00\x00\x4B\x00", 5));
  EXPECT_EQ(EncodeComPortRequest(ComPortCommand::kSetControl, kControlDtrOff),
            std::string("\x05\x09", 2));
  struct Case {
    std::string payload;
    bool valid;
    ComPortCommand command;
    uint32_t value;
  };
  const Case cases[] = {
      {std::string("\x65\x00\x01\xC2\x00", 5), true, ComPortCommand::kSetBaudRate, 115200},
      {std::string("\x66\x08", 2), true, ComPortCommand::kSetDataSize, 8},
      {std::string("\x69\x05", 2), true, ComPortCommand::kSetControl, 5},
      {std::string("\x6C", 1), true, ComPortCommand::kFlowControlSuspend, 0},
      {std::string("\x65\x00\x4B", 3), false, {}, 0},  // short rate
      {std::string("\x02\x08", 2), false, {}, 0},      // a client's command
      {std::string("\x64SIG", 4), false, {}, 0},       // a signature
      {std::string("\x71\x01", 2), false, {}, 0},      // no such command
  };
  for (const Case& c : cases) {
    std::optional<ComPortAnswer> answer = DecodeComPortAnswer(c.payload);
    ASSERT_EQ(answer.has_value(), c.valid) << static_cast<int>(c.payload[0]);
    if (!c.valid) continue;
    EXPECT_EQ(answer->command, c.command);
    EXPECT_EQ(answer->value, c.value);
  }
}

// What the device hands to its sink, for the test thread to wait on.
class Collector {
 public:
  SerialDevice::ReceiveSink Sink() {
    return [this](uint8_t byte) {
      std::lock_guard<std::mutex> hold(lock_);
      bytes_.push_back(static_cast<char>(byte));
      arrived_.notify_all();
      return true;
    };
  }
  std::string Await(size_t count) {
    std::unique_lock<std::mutex> hold(lock_);
    arrived_.wait_for(hold, std::chrono::seconds(10), [&] { return bytes_.size() >= count; });
    return bytes_;
  }

 private:
  std::mutex lock_;
  std::condition_variable arrived_;
  std::string bytes_;
};

std::string AllByteValues() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes + "\xFF\xFF\xFF" + bytes;  // 0FFh runs, as doubled on the wire
}

class NetSerialDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.ok());
    // Held open so the master never reads "no slave" (EIO) before the server
    // has opened the line; this end never reads, so every byte goes to the server.
    slaveHolder_ = open(pty_.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slaveHolder_, 0);
    std::string skipReason;
    if (!server_.Start(pty_.SlavePath(), skipReason)) {
      if (!skipReason.empty()) GTEST_SKIP() << skipReason;
      FAIL() << "ser2net did not take connections";
    }
  }
  std::unique_ptr<SerialDevice> Open(const std::string& name, std::string& error,
                                     NetPortTimeouts timeouts = {}) {
    bool cancelled = false;
    auto device = OpenNetSerialDevice(name, NetCancel{}, timeouts, error, cancelled);
    EXPECT_FALSE(cancelled);
    return device;
  }

  void TearDown() override {
    if (slaveHolder_ >= 0) close(slaveHolder_);
  }

  PtyPair pty_;
  int slaveHolder_ = -1;
  Ser2netServer server_;
};

TEST_F(NetSerialDeviceTest, EveryByteValueCrossesBothWays) {
  for (bool telnet : {true, false}) {
    SCOPED_TRACE(telnet ? "rfc2217" : "tcp");
    // The server takes a new connection to the pty only once the last one let go of it.
    server_.Stop();
    std::string skipReason;
    ASSERT_TRUE(server_.Start(pty_.SlavePath(), skipReason));
    std::string error;
    auto device = Open(telnet ? server_.ComPortName() : server_.RawPortName(), error);
    ASSERT_TRUE(device) << error;
    Collector received;
    device->StartReceiving(received.Sink());
    const std::string bytes = AllByteValues();
    ASSERT_TRUE(device->Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(device->Drain());
    EXPECT_EQ(pty_.Receive(bytes.size(), 10000), bytes);
    ASSERT_TRUE(pty_.Send(bytes));
    EXPECT_EQ(received.Await(bytes.size()), bytes);
    device->StopReceiving();
  }
}

TEST_F(NetSerialDeviceTest, SpeedIsSetOnTheServersPortAndAnswered) {
  std::string error;
  auto device = Open(server_.ComPortName(), error);
  ASSERT_TRUE(device) << error;
  const struct {
    uint16_t divisor;
    uint32_t baud;
  } cases[] = {{6, 19200}, {16, 7200}, {1, 115200}, {384, 300}, {12, 9600}};
  for (const auto& c : cases) {
    EXPECT_TRUE(device->SetDivisor(c.divisor)) << c.divisor;
    EXPECT_EQ(pty_.SlaveBaud(), c.baud) << c.divisor;
  }
  // Line controls travel in the data stream and are taken by the server.
  EXPECT_TRUE(device->SetModemLines({true, true, true, true}));
  EXPECT_TRUE(device->SetBreak(true));
  EXPECT_TRUE(device->SetBreak(false));
  EXPECT_EQ(device->Failure(), "");
}

TEST_F(NetSerialDeviceTest, RefusalsSayWhy) {
  // Accepts connections but never says a word.
  int silent = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(silent, 4), 0);
  getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string silentName = "rfc2217://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  const struct {
    std::string name;
    const char* reason;
  } cases[] = {
      {server_.PlainTelnetName(), "the server refused the COM port control option"},
      {"rfc2217://127.0.0.1:" + std::to_string(Ser2netServer::FreePort()), "Connection refused"},
      {silentName, "no answer from the server to the COM port set-up"},
      {"rfc2217://127.0.0.1", "expected HOST:PORT after rfc2217://"},
      {"tcp://[::1:7000", "expected HOST:PORT after tcp://"},
  };
  for (const auto& c : cases) {
    std::string error;
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Open(c.name, error, {300, 300}), nullptr) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << c.name;
  }
  close(silent);
}

TEST_F(NetSerialDeviceTest, ADroppedConnectionFailsNamingTheAddress) {
  std::string error;
  auto device = Open(server_.ComPortName(), error);
  ASSERT_TRUE(device) << error;
  Collector received;
  device->StartReceiving(received.Sink());
  server_.Stop();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (device->Failure().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::string shown = server_.ComPortName().substr(std::string("rfc2217://").size());
  // Closed or reset, depending on how the server's end went.
  EXPECT_EQ(device->Failure().rfind("connection ", 0), 0u) << device->Failure();
  EXPECT_NE(device->Failure().find(shown), std::string::npos) << device->Failure();
  const uint8_t byte = 'x';
  EXPECT_FALSE(device->Write(&byte, 1));
  EXPECT_FALSE(device->SetDivisor(12));
  device->StopReceiving();
}

// The tests from here on run against a server in the test itself, which can
// stop reading and records what reaches its line.
std::unique_ptr<SerialDevice> OpenServed(const Rfc2217TestServer& server,
                                         BreakSignal* breaks = nullptr) {
  std::string error;
  bool cancelled = false;
  auto device =
      OpenNetSerialDevice(server.Name(), NetCancel{}, NetPortTimeouts{}, error, cancelled, breaks);
  EXPECT_NE(device, nullptr) << error;
  return device;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every byte value, 0FFh among them, several times over.
std::string ByteValuesTimes(int rounds) {
  std::string bytes;
  for (int round = 0; round < rounds; ++round) {
    for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

TEST(NetSerialDevice, BytesCrossBothWaysInRunsAndASinkThatTakesPartWaitsForResume) {
  Rfc2217TestServer server;
  auto device = OpenServed(server);
  ASSERT_NE(device, nullptr);
  std::mutex lock;
  std::string received;
  int runs = 0;
  // Takes at most 300 bytes of each run: the rest must come again, in order,
  // after ResumeReceiving.
  device->StartReceivingRuns([&](const uint8_t* bytes, size_t count) {
    std::lock_guard<std::mutex> hold(lock);
    size_t taken = std::min<size_t>(count, 300);
    received.append(reinterpret_cast<const char*>(bytes), taken);
    ++runs;
    return taken;
  });
  const std::string sent = ByteValuesTimes(16);
  server.Send(sent);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(lock);
      if (received.size() >= sent.size() || std::chrono::steady_clock::now() > deadline) break;
    }
    device->ResumeReceiving();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::lock_guard<std::mutex> hold(lock);
  EXPECT_EQ(received, sent);
  EXPECT_LT(runs, static_cast<int>(sent.size()) / 100) << "handed over byte by byte";

  const std::string back = ByteValuesTimes(4);
  ASSERT_TRUE(device->Write(reinterpret_cast<const uint8_t*>(back.data()), back.size()));
  EXPECT_TRUE(server.WaitFor([&](auto&, const std::string& data) { return data == back; }, 10))
      << server.ReceivedData().size();
}

TEST(NetSerialDevice, AServerThatTakesNoDataFailsTheWriteAtItsDeadline) {
  Rfc2217TestServer server(nullptr, 4096);
  auto device = OpenServed(server);
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->SetDivisor(1));
  server.PauseReading(true);
  // More than the sockets hold; sent at the line's pace, they are full
  // within a few seconds.
  const std::vector<uint8_t> data(1 << 20, 'x');
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(device->Write(data.data(), data.size()));
  // 2 s plus 4096 characters at 115200 baud after the sockets filled.
  EXPECT_GE(SecondsSince(start), 2.3);
  EXPECT_LT(SecondsSince(start), 60);
  const std::string shown = server.Name().substr(std::string("rfc2217://").size());
  EXPECT_EQ(device->Failure(), "write to " + shown + " timed out, it took no data for 2.4 s");
  const uint8_t one = 'y';
  EXPECT_FALSE(device->Write(&one, 1)) << "a stopped device stays failed";
}

// Data goes out at the line's pace; the write cut short by the break leaves
// the rest unsent. It is all 0FFh, doubled on the wire: a cut in the middle
// of a pair would make the server take what follows for a Telnet command.
TEST(NetSerialDevice, CtrlBreakEndsAWriteAndTheStreamStaysWhole) {
  Rfc2217TestServer server;
  WakePipe wake;
  BreakSignal breaks(wake.WriteFd());
  auto device = OpenServed(server, &breaks);
  ASSERT_NE(device, nullptr);
  const std::vector<uint8_t> escapes(1 << 20, 0xFF);
  std::thread interrupter([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(getpid(), SIGINT);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(device->Write(escapes.data(), escapes.size()));
  const double took = SecondsSince(start);
  interrupter.join();
  EXPECT_LT(took, 2.0);
  EXPECT_EQ(device->Failure(), "");
  EXPECT_TRUE(breaks.Take()) << "the break is left for the host to raise";

  const std::string tail = "tail";
  ASSERT_TRUE(device->Write(reinterpret_cast<const uint8_t*>(tail.data()), tail.size()));
  ASSERT_TRUE(server.WaitFor(
      [&](auto&, const std::string& data) {
        return data.size() >= tail.size() && data.compare(data.size() - 4, 4, tail) == 0;
      },
      20));
  const std::string data = server.ReceivedData();
  // 300 ms at 9600 baud and the quarter second the pace runs ahead.
  EXPECT_LT(data.size() - tail.size(), 1000u) << "more went out than the line carried";
  EXPECT_EQ(data.find_first_not_of('\xFF'), data.size() - tail.size());
}

TEST(NetSerialDevice, DiscardOutputPurgesTheServersTransmitBuffer) {
  Rfc2217TestServer server;
  auto device = OpenServed(server);
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->DiscardOutput());
  EXPECT_TRUE(
      server.WaitFor([](const std::vector<Rfc2217TestServer::Event>& events,
                        auto&) { return !events.empty() && events.back().what == "purge 2"; },
                     10));
}

}  // namespace
}  // namespace zav
