#include "platform/net_serial_device.h"

#include <libtelnet.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/com_port_option.h"
#include "platform/wake_pipe.h"

namespace zav {

namespace {

constexpr uint32_t kBaseRate = 115200;
// Received bytes kept for the sink before the socket is left unread.
constexpr size_t kHeldLimit = 16384;
constexpr uint8_t kDataBits = 8;
constexpr uint8_t kControlNoFlowControl = 1;
constexpr auto kCancelLook = std::chrono::milliseconds(50);

// The options this client asks for at once, each in both directions except
// the COM port option (which the client offers and the server accepts).
constexpr unsigned char kBothWays[] = {TELNET_TELOPT_BINARY, TELNET_TELOPT_SGA};

bool IsOurOption(unsigned char option) {
  return option == TELNET_TELOPT_BINARY || option == TELNET_TELOPT_SGA || option == kComPortOption;
}

using Clock = std::chrono::steady_clock;

size_t AnswerSlot(ComPortCommand command) {
  return static_cast<size_t>(command);
}

// A rate the server put in force serves when it is within 2% of the asked
// one, as a UART's own rate error would.
bool RateMatches(uint32_t answered, uint32_t asked) {
  uint32_t difference = answered > asked ? answered - asked : asked - answered;
  return answered != 0 && difference * 50 <= asked;
}

enum class OptionState { kAsked, kAccepted, kRefused };
enum class WaitEnd { kReady, kTimedOut, kFailed, kCancelled };

class NetSerialDevice final : public SerialDevice {
 public:
  NetSerialDevice(int fd, NetPortAddress address, const NetPortTimeouts& timeouts);
  ~NetSerialDevice() override;
  NetSerialDevice(const NetSerialDevice&) = delete;
  NetSerialDevice& operator=(const NetSerialDevice&) = delete;

  // Telnet only: the option, then the line format. False with `error` set.
  bool SetUpLine(const NetCancel& cancel, std::string& error, bool& cancelled);

  void StartReceiving(ReceiveSink sink) override;
  void StopReceiving() override;
  void ResumeReceiving() override { wake_.Signal(); }
  bool SetDivisor(uint16_t divisor) override;
  bool SetModemLines(const ModemLines& lines) override;
  bool SetBreak(bool on) override;
  bool Write(const uint8_t* data, size_t count) override;
  bool Drain() override;
  std::string Failure() const override;

 private:
  static void OnTelnetEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void HandleEvent(const telnet_event_t& event);
  void HandleNegotiation(const telnet_event_t& event);
  void HandleSubnegotiation(const telnet_event_t& event);
  void SetOptionState(OptionState state);
  void ReaderLoop();
  void DeliverHeld();
  bool HasRoom();
  void ReadSocket();
  void Keep(const char* data, size_t size);
  // Writes all of `data` to the socket; the caller holds telnetLock_.
  bool SendRaw(const char* data, size_t size);
  bool WaitWritable(Clock::time_point deadline);
  bool Request(ComPortCommand command, uint32_t value);
  void ForgetAnswer(ComPortCommand command);
  // Waits until `ready` (asked under stateLock_) holds, the connection fails,
  // `millis` pass or `cancel` (may be null) says the user gave up.
  WaitEnd WaitState(const std::function<bool()>& ready, int millis, const NetCancel* cancel);
  std::optional<uint32_t> Answer(ComPortCommand command);
  bool Fail(const std::string& why);
  std::string Lost(const char* what, int error) const;

  const int fd_;
  const NetPortAddress address_;
  const NetPortTimeouts timeouts_;
  telnet_t* telnet_ = nullptr;  // null for a raw bridge
  std::mutex telnetLock_;       // telnet_ and every write to the socket
  WakePipe wake_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> failed_{false};

  std::mutex heldLock_;
  std::deque<uint8_t> held_;  // received, not yet taken by the sink
  std::mutex sinkLock_;       // held while the sink is called
  ReceiveSink sink_;

  mutable std::mutex stateLock_;  // what follows, and failure_
  std::condition_variable stateChanged_;
  OptionState comPort_ = OptionState::kAsked;
  std::array<std::optional<uint32_t>, 13> answers_;
  std::string failure_;

  ModemLines sentLines_;
  bool linesSent_ = false;
  std::thread reader_;  // last: started when everything above exists
};

NetSerialDevice::NetSerialDevice(int fd, NetPortAddress address, const NetPortTimeouts& timeouts)
    : fd_(fd), address_(std::move(address)), timeouts_(timeouts) {
  if (address_.kind == NetPortKind::kTelnetComPort) {
    // Negotiation is answered here (see HandleNegotiation): the library's own
    // answering would not report that the server refused the COM port option.
    telnet_ = telnet_init(nullptr, &NetSerialDevice::OnTelnetEvent, TELNET_FLAG_PROXY, this);
  }
  reader_ = std::thread([this] { ReaderLoop(); });
}

NetSerialDevice::~NetSerialDevice() {
  stopping_ = true;
  // Ends a send that waits for room, so the reader can be joined at once.
  ::shutdown(fd_, SHUT_RDWR);
  wake_.Signal();
  reader_.join();
  if (telnet_) telnet_free(telnet_);
  ::close(fd_);
}

void NetSerialDevice::OnTelnetEvent(telnet_t*, telnet_event_t* event, void* self) {
  static_cast<NetSerialDevice*>(self)->HandleEvent(*event);
}

void NetSerialDevice::HandleEvent(const telnet_event_t& event) {
  switch (event.type) {
    case TELNET_EV_DATA:
      Keep(event.data.buffer, event.data.size);
      break;
    case TELNET_EV_SEND:
      SendRaw(event.data.buffer, event.data.size);
      break;
    case TELNET_EV_WILL:
    case TELNET_EV_WONT:
    case TELNET_EV_DO:
    case TELNET_EV_DONT:
      HandleNegotiation(event);
      break;
    case TELNET_EV_SUBNEGOTIATION:
      HandleSubnegotiation(event);
      break;
    case TELNET_EV_ERROR:
      Fail("Telnet protocol error from " + address_.shown + ": " + event.error.msg);
      break;
    default:
      break;
  }
}

// Every option this client wants it asked for at the start, so the server's
// DO or WILL for one of them is the agreement and its DONT or WONT the
// refusal: neither is answered. Anything else the server offers or asks for
// is declined once; declines are never answered, so no loop can start.
void NetSerialDevice::HandleNegotiation(const telnet_event_t& event) {
  unsigned char option = event.neg.telopt;
  if (option == kComPortOption && event.type == TELNET_EV_DO) {
    SetOptionState(OptionState::kAccepted);
  } else if (option == kComPortOption && event.type == TELNET_EV_DONT) {
    SetOptionState(OptionState::kRefused);
  } else if (!IsOurOption(option) && event.type == TELNET_EV_WILL) {
    telnet_negotiate(telnet_, TELNET_DONT, option);
  } else if (!IsOurOption(option) && event.type == TELNET_EV_DO) {
    telnet_negotiate(telnet_, TELNET_WONT, option);
  }
}

void NetSerialDevice::HandleSubnegotiation(const telnet_event_t& event) {
  if (event.sub.telopt != kComPortOption) return;
  std::optional<ComPortAnswer> answer =
      DecodeComPortAnswer(std::string(event.sub.buffer, event.sub.size));
  if (!answer) return;
  std::lock_guard<std::mutex> hold(stateLock_);
  answers_[AnswerSlot(answer->command)] = answer->value;
  stateChanged_.notify_all();
}

void NetSerialDevice::SetOptionState(OptionState state) {
  std::lock_guard<std::mutex> hold(stateLock_);
  comPort_ = state;
  stateChanged_.notify_all();
}

void NetSerialDevice::Keep(const char* data, size_t size) {
  std::lock_guard<std::mutex> hold(heldLock_);
  held_.insert(held_.end(), data, data + size);
}

bool NetSerialDevice::HasRoom() {
  std::lock_guard<std::mutex> hold(heldLock_);
  return held_.size() < kHeldLimit;
}

void NetSerialDevice::ReaderLoop() {
  while (!stopping_) {
    DeliverHeld();
    bool watchSocket = !failed_ && HasRoom();
    pollfd fds[2] = {{wake_.ReadFd(), POLLIN, 0}, {fd_, POLLIN, 0}};
    if (::poll(fds, watchSocket ? 2 : 1, -1) < 0) continue;
    if (fds[0].revents & POLLIN) wake_.Drain();
    if (watchSocket && fds[1].revents != 0 && !stopping_) ReadSocket();
  }
}

void NetSerialDevice::DeliverHeld() {
  std::lock_guard<std::mutex> calling(sinkLock_);
  if (!sink_) return;
  for (;;) {
    uint8_t byte;
    {
      std::lock_guard<std::mutex> hold(heldLock_);
      if (held_.empty()) return;
      byte = held_.front();
    }
    // A refused byte stays first in line until ResumeReceiving.
    if (!sink_(byte)) return;
    std::lock_guard<std::mutex> hold(heldLock_);
    held_.pop_front();
  }
}

void NetSerialDevice::ReadSocket() {
  char buffer[4096];
  ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0) {
    Fail(n == 0 ? "connection closed by " + address_.shown : Lost("read", errno));
    return;
  }
  if (!telnet_) {
    Keep(buffer, static_cast<size_t>(n));
    return;
  }
  std::lock_guard<std::mutex> hold(telnetLock_);
  telnet_recv(telnet_, buffer, static_cast<size_t>(n));
}

bool NetSerialDevice::WaitWritable(Clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return Fail(address_.shown + " takes no more data");
    pollfd out{fd_, POLLOUT, 0};
    int ready = ::poll(&out, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Fail(Lost("write", errno));
    if (out.revents & (POLLERR | POLLHUP | POLLNVAL)) return Fail(Lost("write", EPIPE));
    if (out.revents & POLLOUT) return true;
  }
}

bool NetSerialDevice::SendRaw(const char* data, size_t size) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeouts_.send);
  while (size > 0) {
    if (failed_) return false;
    ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      deadline = Clock::now() + std::chrono::milliseconds(timeouts_.send);
    } else if (n < 0 && errno == EAGAIN) {
      if (!WaitWritable(deadline)) return false;
    } else if (n < 0 && errno != EINTR) {
      return Fail(Lost("write", errno));
    }
  }
  return true;
}

bool NetSerialDevice::Fail(const std::string& why) {
  std::lock_guard<std::mutex> hold(stateLock_);
  if (failure_.empty()) failure_ = why;
  failed_ = true;
  stateChanged_.notify_all();
  return false;
}

std::string NetSerialDevice::Lost(const char* what, int error) const {
  return "connection to " + address_.shown + " lost (" + what + ": " + std::strerror(error) + ")";
}

std::string NetSerialDevice::Failure() const {
  std::lock_guard<std::mutex> hold(stateLock_);
  return failure_;
}

void NetSerialDevice::StartReceiving(ReceiveSink sink) {
  {
    std::lock_guard<std::mutex> calling(sinkLock_);
    sink_ = std::move(sink);
  }
  wake_.Signal();
}

void NetSerialDevice::StopReceiving() {
  std::lock_guard<std::mutex> calling(sinkLock_);
  sink_ = nullptr;
}

bool NetSerialDevice::Request(ComPortCommand command, uint32_t value) {
  if (failed_) return false;
  std::string payload = EncodeComPortRequest(command, value);
  std::lock_guard<std::mutex> hold(telnetLock_);
  telnet_subnegotiation(telnet_, kComPortOption, payload.data(), payload.size());
  return !failed_;
}

void NetSerialDevice::ForgetAnswer(ComPortCommand command) {
  std::lock_guard<std::mutex> hold(stateLock_);
  answers_[AnswerSlot(command)].reset();
}

std::optional<uint32_t> NetSerialDevice::Answer(ComPortCommand command) {
  std::lock_guard<std::mutex> hold(stateLock_);
  return answers_[AnswerSlot(command)];
}

WaitEnd NetSerialDevice::WaitState(const std::function<bool()>& ready, int millis,
                                   const NetCancel* cancel) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(millis);
  std::unique_lock<std::mutex> hold(stateLock_);
  for (;;) {
    if (ready()) return WaitEnd::kReady;
    if (failed_) return WaitEnd::kFailed;
    if (Clock::now() >= deadline) return WaitEnd::kTimedOut;
    stateChanged_.wait_until(hold, std::min(deadline, Clock::now() + kCancelLook));
    if (cancel != nullptr) {
      hold.unlock();
      bool gaveUp = cancel->Check();
      hold.lock();
      if (gaveUp) return WaitEnd::kCancelled;
    }
  }
}

bool NetSerialDevice::SetUpLine(const NetCancel& cancel, std::string& error, bool& cancelled) {
  {
    std::lock_guard<std::mutex> hold(telnetLock_);
    for (unsigned char option : kBothWays) {
      telnet_negotiate(telnet_, TELNET_WILL, option);
      telnet_negotiate(telnet_, TELNET_DO, option);
    }
    telnet_negotiate(telnet_, TELNET_WILL, kComPortOption);
  }
  WaitEnd end =
      WaitState([this] { return comPort_ != OptionState::kAsked; }, timeouts_.connect, &cancel);
  if (end == WaitEnd::kReady && comPort_ == OptionState::kRefused) {
    error = "the server refused the COM port control option (not a serial port server?)";
    return false;
  }
  const ComPortCommand format[] = {ComPortCommand::kSetDataSize, ComPortCommand::kSetParity,
                                   ComPortCommand::kSetStopSize};
  const uint32_t wanted[] = {kDataBits, kParityNone, kStopBitsTwo};
  if (end == WaitEnd::kReady) {
    for (size_t i = 0; i < 3; ++i) {
      ForgetAnswer(format[i]);
      Request(format[i], wanted[i]);
    }
    end = WaitState(
        [this, &format] {
          for (ComPortCommand command : format) {
            if (!answers_[AnswerSlot(command)]) return false;
          }
          return true;
        },
        timeouts_.answer, &cancel);
  }
  if (end == WaitEnd::kCancelled) cancelled = true;
  if (end == WaitEnd::kFailed) error = Failure();
  if (end == WaitEnd::kTimedOut) error = "no answer from the server to the COM port set-up";
  if (end != WaitEnd::kReady) return false;
  for (size_t i = 0; i < 3; ++i) {
    if (Answer(format[i]) != wanted[i]) {
      error = "the server cannot set 8 data bits, no parity, 2 stop bits";
      return false;
    }
  }
  // The program does its own XON/XOFF: the server's port must pass them on.
  Request(ComPortCommand::kSetControl, kControlNoFlowControl);
  Request(ComPortCommand::kPurgeData, kPurgeBoth);
  return !failed_;
}

bool NetSerialDevice::SetDivisor(uint16_t divisor) {
  if (failed_ || divisor == 0) return false;
  if (!telnet_) return true;
  uint32_t baud = (kBaseRate + divisor / 2) / divisor;
  ForgetAnswer(ComPortCommand::kSetBaudRate);
  if (!Request(ComPortCommand::kSetBaudRate, baud)) return false;
  WaitEnd end =
      WaitState([this] { return answers_[AnswerSlot(ComPortCommand::kSetBaudRate)].has_value(); },
                timeouts_.answer, nullptr);
  if (end != WaitEnd::kReady) return false;
  return RateMatches(*Answer(ComPortCommand::kSetBaudRate), baud);
}

bool NetSerialDevice::SetModemLines(const ModemLines& lines) {
  if (failed_) return false;
  if (!telnet_) return true;
  // Only changes travel: a server that lacks a line answers nothing, and the
  // request is not repeated with every change of OUT1.
  if (!linesSent_ || lines.dtr != sentLines_.dtr) {
    Request(ComPortCommand::kSetControl, lines.dtr ? kControlDtrOn : kControlDtrOff);
  }
  if (!linesSent_ || lines.rts != sentLines_.rts) {
    Request(ComPortCommand::kSetControl, lines.rts ? kControlRtsOn : kControlRtsOff);
  }
  sentLines_ = lines;
  linesSent_ = true;
  return !failed_;
}

bool NetSerialDevice::SetBreak(bool on) {
  if (failed_) return false;
  if (!telnet_) return true;
  return Request(ComPortCommand::kSetControl, on ? kControlBreakOn : kControlBreakOff);
}

bool NetSerialDevice::Write(const uint8_t* data, size_t count) {
  if (failed_) return false;
  std::lock_guard<std::mutex> hold(telnetLock_);
  if (telnet_) {
    telnet_send(telnet_, reinterpret_cast<const char*>(data), count);
  } else {
    SendRaw(reinterpret_cast<const char*>(data), count);
  }
  return !failed_;
}

bool NetSerialDevice::Drain() {
  // The bytes have left the host when the peer has acknowledged them all; on
  // the same machine or a local network that takes well under a tick.
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeouts_.send);
  for (;;) {
    if (failed_) return false;
    int queued = 0;
    if (::ioctl(fd_, SIOCOUTQ, &queued) != 0 || queued == 0) return true;
    if (Clock::now() >= deadline) return Fail(address_.shown + " takes no more data");
    ::poll(nullptr, 0, 1);
  }
}

}  // namespace

std::unique_ptr<SerialDevice> OpenNetSerialDevice(const std::string& name, const NetCancel& cancel,
                                                  const NetPortTimeouts& timeouts,
                                                  std::string& error, bool& cancelled) {
  cancelled = false;
  std::optional<NetPortAddress> address = ParseNetPortName(name, error);
  if (!address) return nullptr;
  int fd = -1;
  switch (ConnectWithTimeout(*address, timeouts.connect, cancel, fd, error)) {
    case ConnectOutcome::kCancelled:
      cancelled = true;
      error = "cancelled";
      return nullptr;
    case ConnectOutcome::kFailed:
      return nullptr;
    case ConnectOutcome::kConnected:
      break;
  }
  auto device = std::make_unique<NetSerialDevice>(fd, *address, timeouts);
  if (address->kind == NetPortKind::kTelnetComPort &&
      !device->SetUpLine(cancel, error, cancelled)) {
    return nullptr;
  }
  return device;
}

}  // namespace zav
