#include "platform/tty_linux.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <asm/termios.h>
#include <linux/serial.h>

#include <cerrno>

// The C library's <sys/ioctl.h> redefines structures of the kernel headers
// above; the call itself is all that is needed from it.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

namespace zav {

int SetCustomBaudRate(int fd, uint32_t baud) {
  struct termios2 settings {};
  if (ioctl(fd, TCGETS2, &settings) != 0) return errno;
  settings.c_cflag &= ~CBAUD;
  settings.c_cflag |= BOTHER;
  settings.c_cflag &= ~(CBAUD << IBSHIFT);
  settings.c_cflag |= BOTHER << IBSHIFT;
  settings.c_ispeed = baud;
  settings.c_ospeed = baud;
  if (ioctl(fd, TCSETS2, &settings) != 0) return errno;
  return 0;
}

int SetAuxiliaryOutputs(int fd, bool out1, bool out2) {
  int on = (out1 ? TIOCM_OUT1 : 0) | (out2 ? TIOCM_OUT2 : 0);
  int off = (out1 ? 0 : TIOCM_OUT1) | (out2 ? 0 : TIOCM_OUT2);
  if (on != 0 && ioctl(fd, TIOCMBIS, &on) != 0) return errno;
  if (off != 0 && ioctl(fd, TIOCMBIC, &off) != 0) return errno;
  return 0;
}

bool ReportsUartHardware(int fd) {
  struct serial_struct info {};
  if (ioctl(fd, TIOCGSERIAL, &info) != 0) return false;
  return info.type != PORT_UNKNOWN;
}

}  // namespace zav
