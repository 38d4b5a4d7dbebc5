#include "platform/tty_serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/device_wait.h"
#include "platform/local_clock.h"
#include "platform/saved_tty_settings.h"
#include "platform/tty_linux.h"
#include "platform/wake_pipe.h"

namespace zav {

namespace {

constexpr uint32_t kBaseRate = 115200;

struct NamedRate {
  uint32_t baud;
  speed_t code;
};
// The rates the terminal interface names; every other rate is set as a custom one.
constexpr NamedRate kNamedRates[] = {
    {115200, B115200}, {57600, B57600}, {38400, B38400}, {19200, B19200}, {9600, B9600},
    {4800, B4800},     {2400, B2400},   {1800, B1800},   {1200, B1200},   {600, B600},
    {300, B300},       {200, B200},     {150, B150},     {75, B75},       {50, B50},
};

bool FindNamedRate(uint16_t divisor, speed_t& code) {
  if (kBaseRate % divisor != 0) return false;
  for (const NamedRate& rate : kNamedRates) {
    if (rate.baud == kBaseRate / divisor) {
      code = rate.code;
      return true;
    }
  }
  return false;
}

// Errors by which a device says it has no such line or control; the state is
// recorded and the request counts as done.
bool IsMissingFeature(int error) {
  return error == ENOTTY || error == EINVAL;
}

// Errors by which a device says it is gone.
bool IsDeviceGone(int error) {
  return error == EIO || error == ENXIO || error == ENODEV;
}

// Raw, 8N2, no translation and no flow control of the terminal driver.
// HUPCL stays as found: whether closing lowers DTR is the user's setting.
void ConfigureRaw(termios& settings) {
  cfmakeraw(&settings);
  settings.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | ISTRIP);
  settings.c_iflag |= IGNBRK;
  settings.c_cflag &= ~(CSIZE | PARENB | CRTSCTS);
  settings.c_cflag |= CS8 | CSTOPB | CREAD | CLOCAL;
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, B9600);
  cfsetospeed(&settings, B9600);
}

// A device that takes no byte for this long has stopped: long enough for a
// UART to send a full kernel buffer (4096 characters) at the port's speed,
// with two seconds to spare for a slow USB adapter.
uint64_t StallMicros(uint16_t divisor) {
  constexpr uint64_t kSpareMicros = 2000000;
  constexpr uint64_t kBufferCharacters = 4096;
  return kSpareMicros + kBufferCharacters * 11 * divisor * 1000000 / kBaseRate;
}

class TtySerialDevice final : public SerialDevice {
 public:
  TtySerialDevice(int fd, std::unique_ptr<SavedTtySettings> found, BreakSignal* breaks)
      : fd_(fd), found_(std::move(found)), breaks_(breaks) {}
  ~TtySerialDevice() override;

  void StartReceiving(ReceiveSink sink) override;
  void StartReceivingRuns(ReceiveRunSink sink) override;
  void StopReceiving() override;
  void ResumeReceiving() override { wake_.Signal(); }
  bool SetDivisor(uint16_t divisor) override;
  bool SetModemLines(const ModemLines& lines) override;
  bool SetBreak(bool on) override;
  bool Write(const uint8_t* data, size_t count) override;
  bool Drain() override;
  bool DiscardOutput() override { return tcflush(fd_, TCOFLUSH) == 0; }
  std::string Failure() const override;

 private:
  void ReaderLoop();
  // Blocks until the wake-up pipe is signalled; false when the reader is to stop.
  bool WaitForWake();
  // Reads what has arrived into `buffer`; returns the count, 0 for nothing yet,
  // -1 when the device is gone (Failure set).
  ssize_t ReadArrived(uint8_t* buffer, size_t capacity);
  // Waits until the device takes bytes again. False when it did not: a stall
  // (recorded as the failure) or a pending ctrl-break (left to the caller).
  bool WaitWritable(uint64_t deadline);
  // Waits until the terminal driver's output queue is empty; false as above.
  bool WaitQueueEmpty();
  bool ModemControl(unsigned long request, int bits);
  // Record the failure (the first one wins) and return false.
  bool Fail(const char* what, int error);
  bool FailWith(const std::string& reason);
  bool Stalled(const char* what);

  const int fd_;
  std::unique_ptr<SavedTtySettings> found_;
  BreakSignal* const breaks_;
  WakePipe wake_;  // stops and resumes the reader thread
  ReceiveRunSink sink_;
  std::thread reader_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> failed_{false};
  std::atomic<uint16_t> divisor_{12};
  mutable std::mutex failureLock_;
  std::string failure_;
  ModemLines lines_;
  // Read from the line but not yet taken by the sink; kept across a stop and
  // a restart of receiving, so that no byte is lost in between.
  uint8_t pending_[4096];
  size_t length_ = 0;
  size_t next_ = 0;
};

TtySerialDevice::~TtySerialDevice() {
  StopReceiving();
  found_.reset();
  close(fd_);
}

void TtySerialDevice::StartReceiving(ReceiveSink sink) {
  StartReceivingRuns([sink = std::move(sink)](const uint8_t* bytes, size_t count) {
    size_t taken = 0;
    while (taken < count && sink(bytes[taken])) ++taken;
    return taken;
  });
}

void TtySerialDevice::StartReceivingRuns(ReceiveRunSink sink) {
  StopReceiving();
  sink_ = std::move(sink);
  stopping_ = false;
  reader_ = std::thread([this] { ReaderLoop(); });
}

void TtySerialDevice::StopReceiving() {
  if (!reader_.joinable()) return;
  stopping_ = true;
  wake_.Signal();
  reader_.join();
  wake_.Drain();
}

bool TtySerialDevice::WaitForWake() {
  pollfd wake{wake_.ReadFd(), POLLIN, 0};
  while (!stopping_) {
    if (poll(&wake, 1, -1) > 0) {
      wake_.Drain();
      return !stopping_;
    }
  }
  return false;
}

ssize_t TtySerialDevice::ReadArrived(uint8_t* buffer, size_t capacity) {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_.ReadFd(), POLLIN, 0}};
  if (poll(fds, 2, -1) < 0) return 0;
  if (fds[1].revents & POLLIN) wake_.Drain();
  if (fds[0].revents == 0) return 0;
  ssize_t n = read(fd_, buffer, capacity);
  if (n > 0) return n;
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  // A terminal in raw non-blocking mode reads 0 only after a hang-up.
  Fail("read", n == 0 ? EIO : errno);
  return -1;
}

void TtySerialDevice::ReaderLoop() {
  while (!stopping_) {
    if (next_ < length_) {
      size_t taken = sink_(pending_ + next_, length_ - next_);
      next_ += taken;
      if (taken == 0 && !WaitForWake()) return;
      continue;
    }
    ssize_t n = ReadArrived(pending_, sizeof pending_);
    if (n < 0) return;
    length_ = static_cast<size_t>(n);
    next_ = 0;
  }
}

bool TtySerialDevice::Fail(const char* what, int error) {
  return FailWith(IsDeviceGone(error) ? std::string("device disconnected")
                                      : std::string(what) + ": " + std::strerror(error));
}

bool TtySerialDevice::FailWith(const std::string& reason) {
  std::lock_guard<std::mutex> hold(failureLock_);
  if (failure_.empty()) failure_ = reason;
  failed_ = true;
  return false;
}

bool TtySerialDevice::Stalled(const char* what) {
  char reason[96];
  std::snprintf(reason, sizeof reason, "%s timed out, the device took no bytes for %.1f s", what,
                static_cast<double>(StallMicros(divisor_)) / 1e6);
  return FailWith(reason);
}

std::string TtySerialDevice::Failure() const {
  std::lock_guard<std::mutex> hold(failureLock_);
  return failure_;
}

bool TtySerialDevice::SetDivisor(uint16_t divisor) {
  if (failed_) return false;
  if (divisor == 0) return false;
  speed_t code;
  if (!FindNamedRate(divisor, code)) {
    uint32_t baud = (kBaseRate + divisor / 2) / divisor;
    int error = SetCustomBaudRate(fd_, baud);
    if (error == 0) divisor_ = divisor;
    return error == 0 || (IsDeviceGone(error) ? Fail("set speed", error) : false);
  }
  termios settings{};
  if (tcgetattr(fd_, &settings) != 0) return Fail("set speed", errno);
  cfsetispeed(&settings, code);
  cfsetospeed(&settings, code);
#ifdef CIBAUD
  // A custom rate set before left its own input rate in these bits; cleared,
  // the input runs at the output rate again.
  settings.c_cflag &= ~static_cast<tcflag_t>(CIBAUD);
#endif
  if (tcsetattr(fd_, TCSANOW, &settings) != 0) return Fail("set speed", errno);
  divisor_ = divisor;
  return true;
}

bool TtySerialDevice::ModemControl(unsigned long request, int bits) {
  if (bits == 0) return true;
  if (ioctl(fd_, request, &bits) == 0) return true;
  return IsMissingFeature(errno) || Fail("modem lines", errno);
}

bool TtySerialDevice::SetModemLines(const ModemLines& lines) {
  if (failed_) return false;
  lines_ = lines;
  // DTR and RTS apart from OUT1 and OUT2, so that a device without the
  // latter still switches the former.
  int on = (lines.dtr ? TIOCM_DTR : 0) | (lines.rts ? TIOCM_RTS : 0);
  int off = (lines.dtr ? 0 : TIOCM_DTR) | (lines.rts ? 0 : TIOCM_RTS);
  if (!ModemControl(TIOCMBIS, on) || !ModemControl(TIOCMBIC, off)) return false;
  int error = SetAuxiliaryOutputs(fd_, lines.out1, lines.out2);
  return error == 0 || IsMissingFeature(error) || Fail("modem lines", error);
}

bool TtySerialDevice::SetBreak(bool on) {
  if (failed_) return false;
  if (ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0) return true;
  return IsMissingFeature(errno) || Fail("break", errno);
}

bool TtySerialDevice::WaitWritable(uint64_t deadline) {
  switch (WaitForDevice(fd_, POLLOUT, deadline, breaks_)) {
    case DeviceWait::kReady:
      return true;
    case DeviceWait::kBreak:
      return false;
    case DeviceWait::kDeadline:
      return Stalled("write");
    case DeviceWait::kGone:
      break;
  }
  return Fail("write", EIO);
}

bool TtySerialDevice::Write(const uint8_t* data, size_t count) {
  uint64_t deadline = MonotonicMicros() + StallMicros(divisor_);
  while (count > 0) {
    if (failed_) return false;
    ssize_t n = write(fd_, data, count);
    if (n > 0) {
      data += n;
      count -= static_cast<size_t>(n);
      deadline = MonotonicMicros() + StallMicros(divisor_);
    } else if (n < 0 && errno == EAGAIN) {
      if (!WaitWritable(deadline)) return false;
    } else if (n < 0 && errno != EINTR) {
      return Fail("write", errno);
    }
  }
  return !failed_;
}

bool TtySerialDevice::WaitQueueEmpty() {
  int last = -1;
  uint64_t deadline = 0;
  for (;;) {
    int queued = 0;
    // A driver that cannot count its queue leaves the whole wait to tcdrain.
    if (ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0) return true;
    uint64_t now = MonotonicMicros();
    if (queued != last) deadline = now + StallMicros(divisor_);
    last = queued;
    // Look again when the queue should have left, or soon after.
    uint64_t queueMicros = static_cast<uint64_t>(queued) * 11 * divisor_ * 1000000 / kBaseRate;
    if (WaitForDevice(-1, 0, std::min(deadline, now + queueMicros + 1000), breaks_) ==
        DeviceWait::kBreak) {
      return false;
    }
    if (MonotonicMicros() >= deadline) return Stalled("drain");
  }
}

bool TtySerialDevice::Drain() {
  if (failed_) return false;
  if (!WaitQueueEmpty()) return false;
  // What is left is the UART's own last character or two.
  while (tcdrain(fd_) != 0) {
    if (errno != EINTR) return Fail("drain", errno);
  }
  return true;
}

}  // namespace

std::unique_ptr<SerialDevice> OpenTtySerialDevice(const std::string& path, std::string& error,
                                                  BreakSignal* breaks) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  termios settings{};
  if (!isatty(fd) || tcgetattr(fd, &settings) != 0) {
    error = "not a serial device";
    close(fd);
    return nullptr;
  }
  auto found = std::make_unique<SavedTtySettings>(fd);
  ConfigureRaw(settings);
  if (!found->Saved() || tcsetattr(fd, TCSANOW, &settings) != 0) {
    error = found->Saved() ? std::strerror(errno) : "too many serial devices open";
    found.reset();
    close(fd);
    return nullptr;
  }
  try {
    return std::make_unique<TtySerialDevice>(fd, std::move(found), breaks);
  } catch (const std::system_error& failure) {  // no descriptor left for the wake-up pipe
    error = std::strerror(failure.code().value());
    found.reset();
    close(fd);
    return nullptr;
  }
}

bool IsRealUartDevice(const std::string& path) {
  // The serial core publishes each port's UART type; reading it spares the
  // port an open and close, which would pulse DTR on whatever is attached.
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (std::FILE* type = std::fopen(("/sys/class/tty/" + name + "/type").c_str(), "r")) {
    int uartType = 0;
    bool known = std::fscanf(type, "%d", &uartType) == 1 && uartType != 0;
    std::fclose(type);
    return known;
  }
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool real = isatty(fd) && ReportsUartHardware(fd);
  close(fd);
  return real;
}

}  // namespace zav
