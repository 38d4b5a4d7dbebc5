/*
 * Owns a non-blocking pipe: Signal writes one byte only while no wake-up is pending, and Drain
 * reads the pipe empty before clearing that flag.
 */
#include "platform/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace zav {

WakePipe::WakePipe() {
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe");
  }
  readFd_ = fds[0];
  writeFd_ = fds[1];
}

WakePipe::~WakePipe() {
  ::close(readFd_);
  ::close(writeFd_);
}

void WakePipe::Signal() {
  // exchange returns the previous flag, so a signal made while a byte is already pending writes
  // nothing.
  if (pending_.exchange(true)) return;
  const char byte = 1;
  // EAGAIN means the pipe is full: the poll will return anyway.
  while (::write(writeFd_, &byte, 1) < 0 && errno == EINTR) {
  }
}

void WakePipe::Drain() {
  char buffer[64];
  for (;;) {
    ssize_t n = ::read(readFd_, buffer, sizeof buffer);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    break;  // empty (EAGAIN)
  }
  pending_.store(false);
}

}  // namespace zav
