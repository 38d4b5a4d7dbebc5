/*
 * Opens a pseudo-terminal master and keeps the slave's path for the program to open. Send and the
 * two readers all work on that master, which is non-blocking: Send waits on poll when the pty is
 * full, Receive waits on poll until enough bytes or the deadline, and ReceiveAvailable never
 * waits.
 */
#include "serial/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace zav::testing {

PtyPair::PtyPair() {
  int fd = posix_openpt(O_RDWR | O_NOCTTY);
  if (fd < 0) return;
  // On any failure the descriptor is closed and master_ stays -1, so ok() reports false.
  if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname(fd) == nullptr) {
    close(fd);
    return;
  }
  slavePath_ = ptsname(fd);
  // Non-blocking, so ReceiveAvailable stops at EAGAIN instead of hanging.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  master_ = fd;
}

PtyPair::~PtyPair() {
  if (master_ >= 0) close(master_);
}

bool PtyPair::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      // Waits up to 1 s for room, then the loop retries the write either way.
      pollfd out{master_, POLLOUT, 0};
      poll(&out, 1, 1000);
    } else if (n < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

std::string PtyPair::Receive(size_t count, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string got;
  while (got.size() < count) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd in{master_, POLLIN, 0};
    if (poll(&in, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    // Never reads past `count`: with count 5000 and 4096 already got, want is 904.
    size_t want = std::min(sizeof buffer, count - got.size());
    ssize_t n = read(master_, buffer, want);
    if (n > 0) got.append(buffer, static_cast<size_t>(n));
    // End of file or a real error ends early with what arrived so far.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
  }
  return got;
}

std::string PtyPair::ReceiveAvailable() {
  std::string got;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

}  // namespace zav::testing
