/*
 * Turns SIGWINCH into a flag and a byte on a wake pipe. The handler sets the flag, then writes the
 * pipe; `Take` reads and clears the flag in one step. The constructor installs the handler and the
 * destructor restores the previous one.
 */
#include "platform/resize_signal.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace zav {

namespace {

std::atomic<bool> resized{false};
std::atomic<int> resizeWakeFd{-1};

void OnResize(int) {
  // The write may change errno under the interrupted code, so it is put back.
  int savedErrno = errno;
  // The flag before the byte: whoever wakes up finds it set.
  resized.store(true);
  int fd = resizeWakeFd.load();
  if (fd >= 0) {
    const char byte = 1;
    // A full pipe already wakes the poll, so a failed write loses nothing.
    [[maybe_unused]] ssize_t ignored = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

struct ResizeSignal::Previous {
  struct sigaction action;
};

ResizeSignal::ResizeSignal(int wakeFd) : previous_(std::make_unique<Previous>()) {
  resizeWakeFd.store(wakeFd);
  resized.store(false);
  struct sigaction action {};
  action.sa_handler = OnResize;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &action, &previous_->action);
}

ResizeSignal::~ResizeSignal() {
  ::sigaction(SIGWINCH, &previous_->action, nullptr);
  resizeWakeFd.store(-1);
}

bool ResizeSignal::Take() {
  // The exchange reads and clears together, so a resize arriving between the two is not lost.
  return resized.exchange(false);
}

}  // namespace zav
