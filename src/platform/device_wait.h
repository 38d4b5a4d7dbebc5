// One wait of a serial device's own (a write the device does not take, a
// drain): until the descriptor is ready, a ctrl-break, or a deadline.
//
// Principles of operation. The wait is one poll on the descriptor and on the
// break signal's pending pipe, so it blocks without spinning and returns as
// soon as SIGINT arrives, on whichever thread the wait runs. A break is only
// reported, never taken: the caller returns, and the host's next poll point
// raises it.
#pragma once

#include <cstdint>

#include "platform/break_signal.h"

namespace zav {

enum class DeviceWait {
  kReady,     // the descriptor is ready for `events`
  kBreak,     // ctrl-break is pending
  kDeadline,  // the deadline passed first
  kGone,      // the descriptor hung up or failed
};

// Waits for `events` (POLLIN/POLLOUT) on `fd` until `deadlineMicros` (the
// monotonic clock of MonotonicMicros). `fd` -1 waits for the deadline or a
// break alone; `breaks` may be null (no break is watched).
DeviceWait WaitForDevice(int fd, short events, uint64_t deadlineMicros, BreakSignal* breaks);

}  // namespace zav
