#include "platform/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace zav {

namespace {

void MakeNonBlockingCloseOnExec(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

WakePipe::WakePipe() {
  int fds[2];
  if (::pipe(fds) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  readFd_ = fds[0];
  writeFd_ = fds[1];
  MakeNonBlockingCloseOnExec(readFd_);
  MakeNonBlockingCloseOnExec(writeFd_);
}

WakePipe::~WakePipe() {
  ::close(readFd_);
  ::close(writeFd_);
}

void WakePipe::Signal() {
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
