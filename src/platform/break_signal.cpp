#include "platform/break_signal.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace zav {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set in a signal handler");
static_assert(std::atomic<int>::is_always_lock_free, "the fd is read in a signal handler");

// The only state a signal handler can reach: the flag and where to write.
std::atomic<bool> breakRequested{false};
std::atomic<int> breakWakeFd{-1};
std::atomic<int> breakPendingFd{-1};

void WriteOneByte(int fd) {
  if (fd < 0) return;
  const char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(fd, &byte, 1);
}

void OnInterrupt(int) {
  int savedErrno = errno;
  // The flag before the bytes: whoever wakes up finds it set.
  breakRequested.store(true);
  WriteOneByte(breakWakeFd.load());
  WriteOneByte(breakPendingFd.load());
  errno = savedErrno;
}

}  // namespace

struct BreakSignal::Previous {
  struct sigaction action;
};

BreakSignal::BreakSignal(int wakeFd) : previous_(std::make_unique<Previous>()) {
  breakWakeFd.store(wakeFd);
  breakPendingFd.store(pending_.WriteFd());
  breakRequested.store(false);
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, &previous_->action);
}

BreakSignal::~BreakSignal() {
  ::sigaction(SIGINT, &previous_->action, nullptr);
  breakWakeFd.store(-1);
  breakPendingFd.store(-1);
}

bool BreakSignal::Take() {
  if (!breakRequested.load()) return false;
  // Emptied before the flag is taken: a break that comes after leaves its
  // byte, and a stale byte is what PendingAfterWake is for.
  pending_.Drain();
  return breakRequested.exchange(false);
}

bool BreakSignal::PendingAfterWake() {
  // Emptied before the flag is read: a break that comes in between leaves a
  // new byte, so the next poll sees it.
  pending_.Drain();
  return breakRequested.load();
}

}  // namespace zav
