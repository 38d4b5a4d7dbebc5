#include "platform/pty_baud.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

// The C library's <sys/ioctl.h> redefines structures of the kernel headers
// above; the call itself is all that is needed from it.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

namespace zav {

uint32_t ReadTerminalBaudRate(int fd) {
  struct termios2 settings {};
  if (ioctl(fd, TCGETS2, &settings) != 0) return 0;
  return settings.c_ospeed;
}

}  // namespace zav
