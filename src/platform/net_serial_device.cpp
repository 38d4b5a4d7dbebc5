#include "platform/net_serial_device.h"

#include <libtelnet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/com_port_option.h"
#include "platform/device_wait.h"
#include "platform/local_clock.h"
#include "platform/net_outbox.h"
#include "platform/wake_pipe.h"

namespace zav {

namespace {

constexpr uint32_t kBaseRate = 115200;
// Received bytes kept for the sink before the socket is left unread.
constexpr size_t kHeldLimit = 16384;
constexpr uint8_t kDataBits = 8;
constexpr uint8_t kControlNoFlowControl = 1;
constexpr auto kCancelLook = std::chrono::milliseconds(50);
// How often a drain looks whether the peer has acknowledged everything.
constexpr uint64_t kDrainLookMicros = 1000;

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

// A server that takes no byte for this long has stopped: long enough for a
// UART to send a full 4096-character buffer at the port's speed, with two
// seconds to spare, as for a serial device of this machine.
uint64_t StallMicros(uint16_t divisor) {
  constexpr uint64_t kSpareMicros = 2000000;
  constexpr uint64_t kBufferCharacters = 4096;
  return kSpareMicros + kBufferCharacters * 11 * divisor * 1000000 / kBaseRate;
}

// Micros one character takes on the line, 11 bits at 115200 / divisor,
// rounded up so that the pace never runs ahead of the line.
uint64_t CharacterMicros(uint16_t divisor) {
  return (11 * static_cast<uint64_t>(divisor) * 1000000 + kBaseRate - 1) / kBaseRate;
}

// The socket's own buffer: the pace keeps far less than this in it, so only
// a server that stops reading fills it, and then it is soon noticed.
constexpr int kSocketSendBuffer = 16384;

// How far the data written may run ahead of the server's line: what the line
// carries in a quarter second, and at least 64 characters.
uint64_t LeadMicros(uint16_t divisor) {
  constexpr uint64_t kLeadMicros = 250000;
  constexpr uint64_t kLeadCharacters = 64;
  return std::max(kLeadMicros, kLeadCharacters * CharacterMicros(divisor));
}

enum class OptionState { kAsked, kAccepted, kRefused };
enum class WaitEnd { kReady, kTimedOut, kFailed, kCancelled };

class NetSerialDevice final : public SerialDevice {
 public:
  NetSerialDevice(int fd, NetPortAddress address, const NetPortTimeouts& timeouts,
                  BreakSignal* breaks);
  ~NetSerialDevice() override;
  NetSerialDevice(const NetSerialDevice&) = delete;
  NetSerialDevice& operator=(const NetSerialDevice&) = delete;

  // Telnet only: the option, then the line format. False with `error` set.
  bool SetUpLine(const NetCancel& cancel, std::string& error, bool& cancelled);

  void StartReceiving(ReceiveSink sink) override;
  void StartReceivingRuns(ReceiveRunSink sink) override;
  void StopReceiving() override;
  void ResumeReceiving() override { wake_.Signal(); }
  bool SetDivisor(uint16_t divisor) override;
  bool SetModemLines(const ModemLines& lines) override;
  bool SetBreak(bool on) override;
  bool Write(const uint8_t* data, size_t count) override;
  bool Drain() override;
  bool DiscardOutput() override;
  std::string Failure() const override;

 private:
  static void OnTelnetEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void HandleEvent(const telnet_event_t& event);
  void HandleNegotiation(const telnet_event_t& event);
  void HandleSubnegotiation(const telnet_event_t& event);
  void SetOptionState(OptionState state);
  void ReaderLoop();
  void DeliverHeld();
  void ReadSocket();
  void Keep(const char* data, size_t size);
  // Queues what the Telnet layer (or a raw bridge) sends.
  void Queue(const char* data, size_t size);
  // Writes what the socket takes now; false when the socket failed.
  bool WriteQueued(bool& empty);
  // Writes the whole outbox, waiting as the header says. False when the
  // device failed or a ctrl-break ended the wait.
  bool Flush();
  // Waits until the line has room for at least one more character (the data
  // written no further ahead of it than LeadMicros) and returns how many it
  // has room for; 0 when a ctrl-break ended the wait.
  size_t AwaitRoomOnLine();
  void Encode(const uint8_t* data, size_t count);
  bool OnReaderThread() const { return std::this_thread::get_id() == reader_.get_id(); }
  bool Request(ComPortCommand command, uint32_t value);
  void ForgetAnswer(ComPortCommand command);
  // Waits until `ready` (asked under stateLock_) holds, the connection fails,
  // `millis` pass or `cancel` (may be null) says the user gave up.
  WaitEnd WaitState(const std::function<bool()>& ready, int millis, const NetCancel* cancel);
  std::optional<uint32_t> Answer(ComPortCommand command);
  bool Fail(const std::string& why);
  bool Stalled(const char* what);
  std::string Lost(const char* what, int error) const;

  const int fd_;
  const NetPortAddress address_;
  const NetPortTimeouts timeouts_;
  BreakSignal* const breaks_;
  telnet_t* telnet_ = nullptr;  // null for a raw bridge
  std::mutex telnetLock_;       // telnet_ and encodingData_
  bool encodingData_ = false;   // what the Telnet layer sends now is user data
  NetOutbox outbox_;
  WakePipe wake_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> failed_{false};
  std::atomic<uint16_t> divisor_{12};
  uint64_t lineClearMicros_ = 0;  // when the data written will have crossed the line

  // Received, not yet taken by the sink: the reader thread's alone.
  std::vector<uint8_t> held_;
  size_t heldStart_ = 0;
  std::mutex sinkLock_;  // held while the sink is called
  ReceiveRunSink sink_;

  mutable std::mutex stateLock_;  // what follows, and failure_
  std::condition_variable stateChanged_;
  OptionState comPort_ = OptionState::kAsked;
  std::array<std::optional<uint32_t>, 13> answers_;
  std::string failure_;

  ModemLines sentLines_;
  bool linesSent_ = false;
  std::thread reader_;  // last: started when everything above exists
};

NetSerialDevice::NetSerialDevice(int fd, NetPortAddress address, const NetPortTimeouts& timeouts,
                                 BreakSignal* breaks)
    : fd_(fd), address_(std::move(address)), timeouts_(timeouts), breaks_(breaks) {
  if (address_.kind == NetPortKind::kTelnetComPort) {
    // Negotiation is answered here (see HandleNegotiation): the library's own
    // answering would not report that the server refused the COM port option.
    telnet_ = telnet_init(nullptr, &NetSerialDevice::OnTelnetEvent, TELNET_FLAG_PROXY, this);
  }
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &kSocketSendBuffer, sizeof kSocketSendBuffer);
  reader_ = std::thread([this] { ReaderLoop(); });
}

NetSerialDevice::~NetSerialDevice() {
  stopping_ = true;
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
      Queue(event.data.buffer, event.data.size);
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
  held_.insert(held_.end(), data, data + size);
}

void NetSerialDevice::ReaderLoop() {
  while (!stopping_) {
    DeliverHeld();
    bool queueEmpty = true;
    if (!failed_) WriteQueued(queueEmpty);
    bool watchSocket = !failed_ && held_.size() - heldStart_ < kHeldLimit;
    short socketEvents =
        static_cast<short>((watchSocket ? POLLIN : 0) | (queueEmpty || failed_ ? 0 : POLLOUT));
    pollfd fds[2] = {{wake_.ReadFd(), POLLIN, 0}, {fd_, socketEvents, 0}};
    if (::poll(fds, socketEvents != 0 ? 2 : 1, -1) < 0) continue;
    if (fds[0].revents & POLLIN) wake_.Drain();
    if (watchSocket && (fds[1].revents & ~POLLOUT) != 0 && !stopping_) ReadSocket();
  }
}

// Hands the held bytes to the sink as one run; what it leaves waits for
// ResumeReceiving.
void NetSerialDevice::DeliverHeld() {
  std::lock_guard<std::mutex> calling(sinkLock_);
  if (!sink_ || heldStart_ == held_.size()) return;
  heldStart_ += sink_(held_.data() + heldStart_, held_.size() - heldStart_);
  if (heldStart_ == held_.size()) {
    held_.clear();
    heldStart_ = 0;
  } else if (heldStart_ > kHeldLimit / 2) {
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(heldStart_));
    heldStart_ = 0;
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
  // Acknowledged at once, not after the usual delay: a server that holds
  // its next small piece until the last is acknowledged (Nagle's rule), as
  // the tail of an answer often is, would otherwise wait 40 ms each time.
  // The setting lasts only until the next read, so it is renewed.
  int on = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
  if (!telnet_) {
    Keep(buffer, static_cast<size_t>(n));
    return;
  }
  std::lock_guard<std::mutex> hold(telnetLock_);
  telnet_recv(telnet_, buffer, static_cast<size_t>(n));
}

void NetSerialDevice::Queue(const char* data, size_t size) {
  NetOutbox::Kind kind = NetOutbox::Kind::kControl;
  if (encodingData_ || !telnet_) {
    // The Telnet layer sends a doubled 0FFh as a piece of its own.
    bool escape = telnet_ && std::memchr(data, 0xFF, size) != nullptr;
    kind = escape ? NetOutbox::Kind::kEscape : NetOutbox::Kind::kData;
  }
  outbox_.Add(data, size, kind);
}

bool NetSerialDevice::WriteQueued(bool& empty) {
  NetOutbox::Progress progress = outbox_.WriteWhatFits(fd_);
  empty = progress.empty;
  if (progress.error != 0) return Fail(Lost("write", progress.error));
  return true;
}

bool NetSerialDevice::Flush() {
  uint64_t deadline = MonotonicMicros() + StallMicros(divisor_);
  for (;;) {
    if (failed_) return false;
    NetOutbox::Progress progress = outbox_.WriteWhatFits(fd_);
    if (progress.error != 0) return Fail(Lost("write", progress.error));
    if (progress.empty) return true;
    if (progress.written > 0) deadline = MonotonicMicros() + StallMicros(divisor_);
    switch (WaitForDevice(fd_, POLLOUT, deadline, breaks_)) {
      case DeviceWait::kReady:
        break;
      case DeviceWait::kBreak:
        outbox_.DropUnsentData();
        wake_.Signal();  // the reader writes what must still go
        return false;
      case DeviceWait::kDeadline:
        return Stalled("write");
      case DeviceWait::kGone:
        return Fail(Lost("write", EPIPE));
    }
  }
}

bool NetSerialDevice::Fail(const std::string& why) {
  {
    std::lock_guard<std::mutex> hold(stateLock_);
    if (failure_.empty()) failure_ = why;
    failed_ = true;
    stateChanged_.notify_all();
  }
  wake_.Signal();
  return false;
}

bool NetSerialDevice::Stalled(const char* what) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(StallMicros(divisor_)) / 1e6);
  return Fail(std::string(what) + " to " + address_.shown + " timed out, it took no data for " +
              seconds + " s");
}

std::string NetSerialDevice::Lost(const char* what, int error) const {
  return "connection to " + address_.shown + " lost (" + what + ": " + std::strerror(error) + ")";
}

std::string NetSerialDevice::Failure() const {
  std::lock_guard<std::mutex> hold(stateLock_);
  return failure_;
}

void NetSerialDevice::StartReceiving(ReceiveSink sink) {
  StartReceivingRuns([sink = std::move(sink)](const uint8_t* bytes, size_t count) {
    size_t taken = 0;
    while (taken < count && sink(bytes[taken])) ++taken;
    return taken;
  });
}

void NetSerialDevice::StartReceivingRuns(ReceiveRunSink sink) {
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
  {
    std::lock_guard<std::mutex> hold(telnetLock_);
    telnet_subnegotiation(telnet_, kComPortOption, payload.data(), payload.size());
  }
  return Flush();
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
  Flush();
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
  if (!telnet_) {
    divisor_ = divisor;
    return true;
  }
  uint32_t baud = (kBaseRate + divisor / 2) / divisor;
  ForgetAnswer(ComPortCommand::kSetBaudRate);
  if (!Request(ComPortCommand::kSetBaudRate, baud)) return false;
  WaitEnd end =
      WaitState([this] { return answers_[AnswerSlot(ComPortCommand::kSetBaudRate)].has_value(); },
                timeouts_.answer, nullptr);
  if (end != WaitEnd::kReady || !RateMatches(*Answer(ComPortCommand::kSetBaudRate), baud)) {
    return false;
  }
  divisor_ = divisor;
  return true;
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

void NetSerialDevice::Encode(const uint8_t* data, size_t count) {
  if (!telnet_) {
    Queue(reinterpret_cast<const char*>(data), count);
    return;
  }
  std::lock_guard<std::mutex> hold(telnetLock_);
  encodingData_ = true;
  telnet_send(telnet_, reinterpret_cast<const char*>(data), count);
  encodingData_ = false;
}

size_t NetSerialDevice::AwaitRoomOnLine() {
  const uint64_t character = std::max<uint64_t>(CharacterMicros(divisor_), 1);
  const uint64_t lead = LeadMicros(divisor_);
  for (;;) {
    uint64_t now = MonotonicMicros();
    uint64_t ahead = lineClearMicros_ > now ? lineClearMicros_ - now : 0;
    if (ahead + character <= lead) return static_cast<size_t>((lead - ahead) / character);
    if (WaitForDevice(-1, 0, now + ahead + character - lead, breaks_) == DeviceWait::kBreak) {
      return 0;
    }
  }
}

// Data goes to the socket no faster than the server's line carries it, so
// that little is past recall when the user abandons a transfer: a purge or
// a break request is read by the server soon after, not behind seconds of
// data buffered on the way.
bool NetSerialDevice::Write(const uint8_t* data, size_t count) {
  if (failed_) return false;
  if (OnReaderThread()) {
    // The reader thread (XOFF) never waits: what the socket does not take
    // now goes when it has room.
    Encode(data, count);
    bool empty = true;
    return WriteQueued(empty);
  }
  while (count > 0) {
    size_t room = AwaitRoomOnLine();
    if (room == 0) {
      outbox_.DropUnsentData();
      return false;
    }
    size_t chunk = std::min(count, room);
    Encode(data, chunk);
    lineClearMicros_ =
        std::max(lineClearMicros_, MonotonicMicros()) + chunk * CharacterMicros(divisor_);
    if (!Flush()) return false;
    data += chunk;
    count -= chunk;
  }
  return true;
}

bool NetSerialDevice::Drain() {
  if (!Flush()) return false;
  // The bytes have left the host when the peer has acknowledged them all; on
  // the same machine or a local network that takes well under a tick.
  int last = -1;
  uint64_t deadline = 0;
  for (;;) {
    if (failed_) return false;
    int queued = 0;
    if (::ioctl(fd_, SIOCOUTQ, &queued) != 0 || queued <= 0) return true;
    uint64_t now = MonotonicMicros();
    if (queued != last) deadline = now + StallMicros(divisor_);
    last = queued;
    if (WaitForDevice(-1, 0, std::min(deadline, now + kDrainLookMicros), breaks_) ==
        DeviceWait::kBreak) {
      return false;
    }
    if (MonotonicMicros() >= deadline) return Stalled("drain");
  }
}

// Bytes in the socket are past recall; the server's buffer toward the line
// is emptied by its purge.
bool NetSerialDevice::DiscardOutput() {
  if (failed_) return false;
  outbox_.DropUnsentData();
  if (!telnet_) return false;
  if (!Request(ComPortCommand::kPurgeData, kPurgeServerTransmit)) return false;
  lineClearMicros_ = MonotonicMicros();
  return true;
}

}  // namespace

std::unique_ptr<SerialDevice> OpenNetSerialDevice(const std::string& name, const NetCancel& cancel,
                                                  const NetPortTimeouts& timeouts,
                                                  std::string& error, bool& cancelled,
                                                  BreakSignal* breaks) {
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
  auto device = std::make_unique<NetSerialDevice>(fd, *address, timeouts, breaks);
  if (address->kind == NetPortKind::kTelnetComPort &&
      !device->SetUpLine(cancel, error, cancelled)) {
    return nullptr;
  }
  return device;
}

}  // namespace zav
