#include "serial/receive_wait.h"

#include "serial/serial_driver.h"

namespace zav {

bool ReceiveUntil(Zav& zav, TickDeadline deadline, const ByteTaker& take) {
  for (;;) {
    const uint8_t byte = RingRead(zav);
    if (byte != 0 && take(byte)) return true;
    if (DeadlinePassed(zav, deadline)) return false;
    // A NUL read from a ring that holds more is no reason to wait.
    if (byte == 0 && zav.ring.waiting.load() == 0) IdleUntil(zav, deadline);
  }
}

}  // namespace zav
