/*
 * Serves a pseudo-terminal pair. `Open` creates the master, keeps the slave open in raw mode with
 * two stop bits at 9600 baud, and makes the master non-blocking, so `ReadAvailable` and
 * `TryWriteByte` return 0 where a blocking call would wait. `Wait` polls the master together with
 * the wake pipe, so a deadline, `RequestStop` or, after `StopOnSignals`, a SIGINT or SIGTERM ends
 * the block. The signal handler reaches the wake pipe through a file-scope descriptor that
 * `StopOnSignals` sets and the destructor clears once the previous handlers are back.
 */
#include "platform/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/local_clock.h"
#include "platform/pty_baud.h"

namespace zav {

namespace {

// Set by the SIGINT/SIGTERM handler; the wake pipe's write end it signals.
volatile sig_atomic_t stopSignalled = 0;
// -1 until `StopOnSignals` and again after the destructor, so a signal outside that span writes
// nowhere.
volatile sig_atomic_t stopSignalFd = -1;

extern "C" void OnStopSignal(int) {
  stopSignalled = 1;
  // The descriptor is read once into a local, so the check and the write use the same value.
  int fd = stopSignalFd;
  if (fd >= 0) {
    const char byte = 1;
    ssize_t ignored = ::write(fd, &byte, 1);  // a full pipe already wakes the poll
    (void)ignored;
  }
}

// Must run straight after the failing call, before anything else can change errno.
std::string Failure(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

bool MakeRaw(int fd) {
  struct termios settings {};
  if (::tcgetattr(fd, &settings) != 0) return false;
  ::cfmakeraw(&settings);
  // CLOCAL ignores the modem lines, CREAD enables the receiver, CSTOPB sets two stop bits.
  settings.c_cflag |= CLOCAL | CREAD | CSTOPB;
  ::cfsetispeed(&settings, B9600);
  ::cfsetospeed(&settings, B9600);
  return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

int PollTimeoutMillis(uint64_t deadlineMicros) {
  if (deadlineMicros == UINT64_MAX) return -1;
  uint64_t now = MonotonicMicros();
  if (deadlineMicros <= now) return 0;
  // Rounded up so poll never wakes before the deadline: 1500 µs left gives 2 ms. Waits are capped
  // at 60 s, so a longer deadline makes `Wait` return early.
  uint64_t millis = (deadlineMicros - now + 999) / 1000;
  return millis > 60000 ? 60000 : static_cast<int>(millis);
}

}  // namespace

struct PtyServer::Signals {
  struct sigaction previousInt {};
  struct sigaction previousTerm {};
};

PtyServer::PtyServer() = default;

PtyServer::~PtyServer() {
  if (signals_) {
    ::sigaction(SIGINT, &signals_->previousInt, nullptr);
    ::sigaction(SIGTERM, &signals_->previousTerm, nullptr);
    // Cleared in the body, before the member `wake_` is destroyed, so a late signal cannot write
    // to a closed pipe.
    stopSignalFd = -1;
  }
  if (slaveFd_ >= 0) ::close(slaveFd_);
  if (masterFd_ >= 0) ::close(masterFd_);
}

bool PtyServer::Open(std::string& error) {
  masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  // The comma expression sets `error` and returns false.
  if (masterFd_ < 0) return error = Failure("posix_openpt"), false;
  ::fcntl(masterFd_, F_SETFD, FD_CLOEXEC);
  if (::grantpt(masterFd_) != 0 || ::unlockpt(masterFd_) != 0) {
    return error = Failure("unlockpt"), false;
  }
  const char* name = ::ptsname(masterFd_);
  if (name == nullptr) return error = Failure("ptsname"), false;
  slavePath_ = name;
  slaveFd_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  // The slave's path names the failure.
  if (slaveFd_ < 0) return error = Failure(name), false;
  if (!MakeRaw(slaveFd_)) return error = Failure("tcsetattr"), false;
  ::fcntl(masterFd_, F_SETFL, ::fcntl(masterFd_, F_GETFL) | O_NONBLOCK);
  return true;
}

uint32_t PtyServer::BaudRate() const {
  // The slave carries the termios settings the terminal program changes, so its speed is read
  // there.
  return slaveFd_ < 0 ? 0 : ReadTerminalBaudRate(slaveFd_);
}

long PtyServer::ReadAvailable(uint8_t* buffer, size_t capacity, std::string& error) {
  for (;;) {
    ssize_t n = ::read(masterFd_, buffer, capacity);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    // Nothing waiting at the non-blocking master shows as EAGAIN and is reported as 0.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    error = Failure("read");
    return -1;
  }
}

int PtyServer::TryWriteByte(uint8_t byte, std::string& error) {
  for (;;) {
    ssize_t n = ::write(masterFd_, &byte, 1);
    if (n == 1) return 1;
    if (n < 0 && errno == EINTR) continue;
    // A zero count or EAGAIN means the slave's input buffer is full.
    if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    error = Failure("write");
    return -1;
  }
}

void PtyServer::Wait(uint64_t deadlineMicros, bool wantRoom, bool wantInput) {
  // With a stop already requested, returning at once keeps the caller from sleeping until the
  // deadline.
  if (StopRequested()) return;
  struct pollfd fds[2] = {
      {masterFd_, static_cast<short>((wantInput ? POLLIN : 0) | (wantRoom ? POLLOUT : 0)), 0},
      {wake_.ReadFd(), POLLIN, 0},
  };
  int ready = ::poll(fds, 2, PollTimeoutMillis(deadlineMicros));
  // Draining empties the pipe, so the next `Wait` blocks again.
  if (ready > 0 && (fds[1].revents & POLLIN) != 0) wake_.Drain();
}

void PtyServer::StopOnSignals() {
  // The previous actions are kept for the destructor to restore.
  signals_ = std::make_unique<Signals>();
  stopSignalFd = wake_.WriteFd();
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, &signals_->previousInt);
  ::sigaction(SIGTERM, &action, &signals_->previousTerm);
}

void PtyServer::RequestStop() {
  // The flag is set before the pipe is written, so the woken poller finds it.
  stopRequested_ = true;
  wake_.Signal();
}

bool PtyServer::StopRequested() const {
  return stopRequested_ || stopSignalled != 0;
}

}  // namespace zav
