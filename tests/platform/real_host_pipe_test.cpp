// RealHost with standard input and output that are not a terminal (pipes),
// as under a script runner or CI.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fd_collector.h"
#include "platform/real_host.h"

namespace zav {
namespace {

class RealHostPipeTest : public ::testing::Test {
 protected:
  RealHostPipeTest() {
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    inputRead_ = in[0];
    inputWrite_ = in[1];
    outputRead_ = out[0];
    outputWrite_ = out[1];
    collector_ = std::make_unique<FdCollector>(outputRead_);
    host_ = std::make_unique<RealHost>(RealHostOptions{inputRead_, outputWrite_});
  }
  ~RealHostPipeTest() override {
    host_.reset();
    collector_->Stop();
    CloseInput();
    for (int fd : {inputRead_, outputRead_, outputWrite_}) ::close(fd);
  }
  void Input(const std::string& text) {
    ASSERT_EQ(::write(inputWrite_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void CloseInput() {
    if (inputWrite_ >= 0) ::close(inputWrite_);
    inputWrite_ = -1;
  }
  // Calls ReadLine and returns the piece, or "<end>".
  std::string Line(size_t capacity = 190) {
    std::vector<char> buffer(capacity);
    if (!host_->ReadLine("\nzav> ", buffer.data(), capacity, LineUse::kCommand)) return "<end>";
    return buffer.data();
  }

  int inputRead_ = -1, inputWrite_ = -1, outputRead_ = -1, outputWrite_ = -1;
  std::unique_ptr<FdCollector> collector_;
  std::unique_ptr<RealHost> host_;
};

TEST_F(RealHostPipeTest, LinesComeInPiecesWithThePromptBeforeEach) {
  Input("help\n" + std::string(200, 'x') + "\nexit");
  CloseInput();
  EXPECT_FALSE(host_->StdinIsTerminal());
  EXPECT_EQ(Line(), "help\n");
  EXPECT_EQ(Line(), std::string(189, 'x'));
  EXPECT_EQ(Line(), std::string(11, 'x') + "\n");
  EXPECT_EQ(Line(), "exit");
  EXPECT_EQ(Line(), "<end>");
  // Five reads, five prompts, written as they are (the host adds nothing).
  std::string prompts;
  for (int i = 0; i < 5; ++i) prompts += "\nzav> ";
  EXPECT_TRUE(collector_->WaitFor(prompts));
  EXPECT_EQ(collector_->Text(), prompts);
}

TEST_F(RealHostPipeTest, NoKeyWaitsAndKeyReadsTakeInputThenEnter) {
  Input("ab\nnext\n");
  CloseInput();
  EXPECT_FALSE(host_->KeyAvailable());
  EXPECT_EQ(host_->PeekKey(), -1);
  EXPECT_EQ(host_->ReadKey(), 'a');
  EXPECT_EQ(Line(), "b\n");
  EXPECT_EQ(host_->ReadKey(), 'n');
  EXPECT_EQ(Line(), "ext\n");
  // At the end of input a key read is Enter, at once and every time.
  EXPECT_EQ(host_->ReadKey(), 0x0D);
  EXPECT_EQ(host_->ReadKey(), 0x0D);
  EXPECT_EQ(Line(), "<end>");
}

TEST_F(RealHostPipeTest, WriteStdoutDeliversEverythingThroughAFullPipe) {
  // Far more than a pipe holds: the writes must go on until all has left.
  std::string big;
  for (int i = 0; i < 200000; ++i) big += static_cast<char>('a' + i % 26);
  host_->WriteStdout(big);
  host_->WriteStdout("end");
  EXPECT_TRUE(collector_->WaitFor("end", big.size()));
  EXPECT_EQ(collector_->Text(), big + "end");
}

TEST_F(RealHostPipeTest, CtrlBreakIsThrownOnceAtThePollPoints) {
  ASSERT_EQ(::raise(SIGINT), 0);
  EXPECT_THROW(host_->CheckBreak(), CtrlBreak);
  EXPECT_NO_THROW(host_->CheckBreak());

  ASSERT_EQ(::raise(SIGINT), 0);
  EXPECT_THROW(host_->Idle(), CtrlBreak);
  ASSERT_EQ(::raise(SIGINT), 0);
  EXPECT_THROW(host_->KeyAvailable(), CtrlBreak);
  ASSERT_EQ(::raise(SIGINT), 0);
  EXPECT_THROW(host_->ReadKey(), CtrlBreak);
  ASSERT_EQ(::raise(SIGINT), 0);
  EXPECT_THROW(Line(), CtrlBreak);
  EXPECT_NO_THROW(host_->CheckBreak());
}

TEST_F(RealHostPipeTest, CtrlBreakEndsALineReadWaitingOnSilentInput) {
  // The writer keeps the pipe open and says nothing: only ctrl-break can end
  // the read. The signal is sent once the prompt shows the read has begun.
  std::thread breaker([this] {
    if (collector_->WaitFor("zav> ")) ::kill(::getpid(), SIGINT);
  });
  EXPECT_THROW(Line(), CtrlBreak);
  breaker.join();
  // Input that comes later is read as usual.
  Input("later\n");
  EXPECT_EQ(Line(), "later\n");
}

// A timed device that records its runs; it can remove itself from the host
// and, once armed by another thread, write a byte into the host's input.
class RecordingDevice : public TimedDevice {
 public:
  RecordingDevice(Host& host, uint64_t eventAt) : host_(host), eventAt_(eventAt) {}
  uint64_t NextEventMicros() override { return eventAt_.load(); }
  void RunUntil(uint64_t micros) override {
    runs.push_back(micros);
    if (micros >= eventAt_.load()) {
      eventAt_ = kNoEvent;
      if (removeSelf) host_.RemoveTimedDevice(this);
      if (inputFd >= 0) {
        [[maybe_unused]] ssize_t n = ::write(inputFd, "k", 1);
      }
    }
  }
  void Arm(uint64_t at) { eventAt_ = at; }

  std::vector<uint64_t> runs;
  bool removeSelf = false;
  int inputFd = -1;

 private:
  Host& host_;
  std::atomic<uint64_t> eventAt_;
};

TEST_F(RealHostPipeTest, IdleRunsTimedDevicesAtTheirEvents) {
  uint64_t start = host_->NowMicros();
  RecordingDevice leaving(*host_, start + 3000);
  leaving.removeSelf = true;
  RecordingDevice staying(*host_, kNoEvent);
  host_->AddTimedDevice(&leaving);
  host_->AddTimedDevice(&staying);
  while (leaving.runs.empty() || leaving.runs.back() < start + 3000) host_->Idle();
  // Idle woke for the event and ran the device with a time not before it;
  // the device that removed itself is not run again, the other still is.
  EXPECT_GE(leaving.runs.back(), start + 3000);
  size_t leavingRuns = leaving.runs.size();
  size_t stayingRuns = staying.runs.size();
  EXPECT_GE(stayingRuns, 1u);
  host_->Idle();
  EXPECT_EQ(leaving.runs.size(), leavingRuns);
  EXPECT_EQ(staying.runs.size(), stayingRuns + 1);
  host_->RemoveTimedDevice(&staying);
}

TEST_F(RealHostPipeTest, WakeEndsAWaitThatHasNoTimeLimit) {
  // A key read on silent input waits with no time-out. Another thread arms
  // the device and calls Wake: only the wake-up lets the device run, and the
  // device's run supplies the byte that ends the read.
  RecordingDevice device(*host_, kNoEvent);
  device.inputFd = inputWrite_;
  host_->AddTimedDevice(&device);
  std::thread waker([this, &device] {
    if (collector_->WaitFor("ready")) {
      device.Arm(0);
      host_->Wake();
    }
  });
  host_->WriteStdout("ready");
  EXPECT_EQ(host_->ReadKey(), 'k');
  waker.join();
  host_->RemoveTimedDevice(&device);
}

TEST_F(RealHostPipeTest, ClockReadingsAreInRange) {
  uint32_t ticks = host_->Ticks();
  EXPECT_LT(ticks, kTicksPerDay);
  LocalDateTime now = host_->Now();
  EXPECT_GE(now.year, 2020);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12);
  EXPECT_TRUE(now.hundredths >= 0 && now.hundredths <= 99);
  EXPECT_GT(host_->CalendarTime(), 1577836800);  // after 2020
  uint64_t a = host_->NowMicros();
  EXPECT_LE(a, host_->NowMicros());
}

}  // namespace
}  // namespace zav
