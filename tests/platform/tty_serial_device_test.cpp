// A tty serial device whose peer takes no bytes: a pseudo-terminal whose
// master side nobody reads.
#include "platform/tty_serial_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/break_signal.h"
#include "platform/wake_pipe.h"

namespace zav {
namespace {

// Opens a pseudo-terminal master and keeps it open without reading it, so writes to the slave fill
// its buffer and stall. If posix_openpt, grantpt or unlockpt fails, SlavePath stays empty and the
// device open below reports the error.
class UnreadPty {
 public:
  UnreadPty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) path_ = ptsname(master_);
  }
  ~UnreadPty() {
    if (master_ >= 0) close(master_);
  }
  const std::string& SlavePath() const { return path_; }

 private:
  int master_ = -1;
  std::string path_;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One mebibyte of 'x', enough that Write blocks once the pseudo-terminal's buffer is full.
const std::vector<uint8_t> kMoreThanAPtyHolds(1 << 20, 'x');

TEST(TtySerialDevice, AWriteThatNothingTakesFailsAtItsDeadline) {
  UnreadPty pty;
  std::string error;
  auto device = OpenTtySerialDevice(pty.SlavePath(), error);
  ASSERT_NE(device, nullptr) << error;
  // Divisor 1 gives the shortest stall deadline, which the message below gives as 2.4 s.
  ASSERT_TRUE(device->SetDivisor(1));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(device->Write(kMoreThanAPtyHolds.data(), kMoreThanAPtyHolds.size()));
  // 2 s plus 4096 characters at 115200 baud.
  EXPECT_GE(SecondsSince(start), 2.3);
  // The upper bound catches a write that waits far past its deadline.
  EXPECT_LT(SecondsSince(start), 30);
  EXPECT_EQ(device->Failure(), "write timed out, the device took no bytes for 2.4 s");
  const uint8_t one = 'y';
  // Once failed, the device refuses further writes at once, even a single byte.
  EXPECT_FALSE(device->Write(&one, 1)) << "a stopped device stays failed";
}

TEST(TtySerialDevice, ABlockedWriteReturnsAtCtrlBreakWithoutAFailure) {
  UnreadPty pty;
  WakePipe wake;
  BreakSignal breaks(wake.WriteFd());
  std::string error;
  auto device = OpenTtySerialDevice(pty.SlavePath(), error, &breaks);
  ASSERT_NE(device, nullptr) << error;
  ASSERT_TRUE(device->SetDivisor(12));  // a stall deadline of almost 7 s
  std::thread interrupter([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(getpid(), SIGINT);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(device->Write(kMoreThanAPtyHolds.data(), kMoreThanAPtyHolds.size()));
  const double took = SecondsSince(start);
  interrupter.join();
  // Far below the stall deadline of almost 7 s, so the write ended at the break and not at a
  // timeout.
  EXPECT_LT(took, 2.0);
  // An interrupted write leaves Failure empty: it does not count as a device failure.
  EXPECT_EQ(device->Failure(), "");
  EXPECT_TRUE(breaks.Take()) << "the break is left for the host to raise";
}

}  // namespace
}  // namespace zav
