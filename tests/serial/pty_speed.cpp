// The slave's speed as the kernel holds it, exact custom rates included; in
// a file of its own because <asm/termbits.h> clashes with <termios.h>.
#include <asm/ioctls.h>
#include <asm/termbits.h>

#include "serial/pty_pair.h"

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

namespace zav::testing {

uint32_t PtyPair::SlaveBaud() const {
  struct termios2 settings {};
  // On a pty the master reads the slave's settings.
  if (ioctl(master_, TCGETS2, &settings) != 0) return 0;
  return settings.c_ospeed;
}

uint32_t PtyPair::SlaveInputBaud() const {
  struct termios2 settings {};
  if (ioctl(master_, TCGETS2, &settings) != 0) return 0;
  return settings.c_ispeed;
}

}  // namespace zav::testing
