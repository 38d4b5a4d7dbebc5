// Receive-path throughput: bytes per second from a pseudo-terminal into the
// receive ring and out through RingRead, through RingReadMany, and through
// terminal mode's round (every waiting byte into the terminal window's
// cells), against the pty's own ceiling (a plain read loop on the same kind
// of pty). The peer writes lines of 79 characters, as in a flood of text.
// Prints figures; passes or fails nothing.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "platform/tty_serial_device.h"
#include "screen/text_window.h"
#include "serial/serial_driver.h"
#include "support/fake_host.h"
#include "terminal/received_display.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kBytes = 16u << 20;
constexpr int kRounds = 3;

struct Pty {
  int master = -1;
  std::string slavePath;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    slavePath = ptsname(master);
  }
  ~Pty() { close(master); }
};

// The peer: writes `count` bytes, throwing away what the program sends back
// (XON/XOFF) so that the line never clogs in that direction.
void Flood(int master, size_t count) {
  char block[4096];
  for (size_t i = 0; i < sizeof block; ++i) {
    const size_t column = i % 81;
    block[i] = column == 79 ? '\r' : column == 80 ? '\n' : static_cast<char>('a' + i % 26);
  }
  char scratch[256];
  while (count > 0) {
    ssize_t n = write(master, block, std::min(count, sizeof block));
    if (n > 0) count -= static_cast<size_t>(n);
    pollfd in{master, POLLIN, 0};
    if (poll(&in, 1, 0) > 0) [[maybe_unused]]
      ssize_t dropped = read(master, scratch, sizeof scratch);
  }
}

double PlainReadSeconds() {
  Pty pty;
  int slave = open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  auto start = Clock::now();
  std::thread peer(Flood, pty.master, kBytes);
  char buffer[4096];
  for (size_t got = 0; got < kBytes;) {
    ssize_t n = read(slave, buffer, sizeof buffer);
    if (n > 0) got += static_cast<size_t>(n);
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  peer.join();
  close(slave);
  return seconds;
}

double RingPathSeconds() {
  Pty pty;
  zav::FakeHost host;
  zav::Zav zav(host);
  std::string error;
  zav::PortOpen(zav, 1, zav::OpenTtySerialDevice(pty.slavePath, error));
  auto start = Clock::now();
  std::thread peer(Flood, pty.master, kBytes);
  for (size_t got = 0; got < kBytes;) {
    if (zav.ring.waiting.load(std::memory_order_acquire) == 0) {
      std::this_thread::yield();
      continue;
    }
    zav::RingRead(zav);
    ++got;
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  peer.join();
  zav::PortClose(zav);
  return seconds;
}

// A host whose wake-up a waiting main flow can block on, as the real host's
// Idle blocks on its wake-up pipe.
class BlockingHost : public zav::FakeHost {
 public:
  void Wake() override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      woken_ = true;
    }
    wakeUp_.notify_one();
  }
  void AwaitWake() {
    std::unique_lock<std::mutex> hold(lock_);
    wakeUp_.wait(hold, [this] { return woken_; });
    woken_ = false;
  }

 private:
  std::mutex lock_;
  std::condition_variable wakeUp_;
  bool woken_ = false;
};

// The same path emptied as terminal mode empties it: everything waiting at
// once, blocking while nothing waits.
double RingManyPathSeconds() {
  Pty pty;
  BlockingHost host;
  zav::Zav zav(host);
  std::string error;
  zav::PortOpen(zav, 1, zav::OpenTtySerialDevice(pty.slavePath, error));
  auto start = Clock::now();
  std::thread peer(Flood, pty.master, kBytes);
  uint8_t taken[zav::kRingSize];
  for (size_t got = 0; got < kBytes;) {
    if (zav.ring.waiting.load(std::memory_order_acquire) == 0) {
      host.AwaitWake();
      continue;
    }
    got += zav::RingReadMany(zav, taken, sizeof taken);
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  peer.join();
  zav::PortClose(zav);
  return seconds;
}

// The same, each round shown in the terminal window as terminal mode's
// round shows it (capture off, DEBUG off).
double TerminalRoundSeconds() {
  Pty pty;
  BlockingHost host;
  zav::Zav zav(host);
  zav::InitVideo(zav);
  zav::OpenWindow(zav, -1, -1, 24, 80, 10, 0, zav::FRAME_AT_ONCE + zav::FRAME_NONE);
  std::string error;
  zav::PortOpen(zav, 1, zav::OpenTtySerialDevice(pty.slavePath, error));
  auto start = Clock::now();
  std::thread peer(Flood, pty.master, kBytes);
  uint8_t taken[zav::kRingSize];
  for (size_t got = 0; got < kBytes;) {
    if (zav.ring.waiting.load(std::memory_order_acquire) == 0) {
      host.AwaitWake();
      continue;
    }
    const size_t count = zav::RingReadMany(zav, taken, sizeof taken);
    zav::ShowReceived(zav, taken, count, zav::DebugRange::kControlAndDelete);
    got += count;
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  peer.join();
  zav::PortClose(zav);
  return seconds;
}

double Best(double (*run)()) {
  double best = run();
  for (int i = 1; i < kRounds; ++i) best = std::min(best, run());
  return best;
}

}  // namespace

int main() {
  const double megabytes = static_cast<double>(kBytes) / 1e6;
  const double plain = megabytes / Best(PlainReadSeconds);
  const double ring = megabytes / Best(RingPathSeconds);
  std::printf("pty plain read loop:          %8.1f MB/s\n", plain);
  std::printf("pty -> ring -> RingRead:      %8.1f MB/s\n", ring);
  const double many = megabytes / Best(RingManyPathSeconds);
  std::printf("pty -> ring -> RingReadMany:  %8.1f MB/s\n", many);
  const double round = megabytes / Best(TerminalRoundSeconds);
  std::printf("pty -> ring -> terminal round: %7.1f MB/s\n", round);
  std::printf("ratio (ring path / plain):    %8.2f\n", ring / plain);
  std::printf("ratio (bulk path / plain):    %8.2f\n", many / plain);
  std::printf("(a COM port at 115200 baud moves 0.0105 MB/s)\n");
  return 0;
}
