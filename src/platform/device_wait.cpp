#include "platform/device_wait.h"

#include <poll.h>

#include <algorithm>
#include <climits>

#include "platform/local_clock.h"

namespace zav {

namespace {

// Rounded up, so that a wait never ends just before its deadline and spins.
int MillisUntil(uint64_t deadlineMicros) {
  uint64_t now = MonotonicMicros();
  if (deadlineMicros <= now) return 0;
  return static_cast<int>(std::min<uint64_t>((deadlineMicros - now + 999) / 1000, INT_MAX));
}

}  // namespace

DeviceWait WaitForDevice(int fd, short events, uint64_t deadlineMicros, BreakSignal* breaks) {
  for (;;) {
    if (MonotonicMicros() >= deadlineMicros) return DeviceWait::kDeadline;
    struct pollfd fds[2] = {{fd, events, 0}, {breaks ? breaks->PendingFd() : -1, POLLIN, 0}};
    int ready = ::poll(fds, 2, MillisUntil(deadlineMicros));
    if (ready <= 0) continue;  // the deadline (checked above) or a signal
    if ((fds[1].revents & POLLIN) && breaks->PendingAfterWake()) return DeviceWait::kBreak;
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return DeviceWait::kGone;
    if (fds[0].revents & events) return DeviceWait::kReady;
  }
}

}  // namespace zav
