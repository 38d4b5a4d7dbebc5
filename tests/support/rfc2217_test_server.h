// A network serial port server for tests, in the test's own process: it
// speaks Telnet with the COM-PORT-OPTION on 127.0.0.1, answers every request
// with the value asked for, and records each control that reaches the line
// (speed, DTR, RTS, break, purge) and every byte it sends, in one log in the
// order they happened. Unlike a server in front of a pty, it hands the
// controls on to a `LinePeer` (for instance a simulated part) that acts on
// them, so a test can see a DTR change or a break arrive at the part.
//
// One client at a time; the server serves the next one when it goes. All
// work happens on the server's thread; the test reads the log under a lock.
#pragma once

#include <libtelnet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/local_clock.h"
#include "platform/wake_pipe.h"

namespace zav::testing {

// The far end of the served line.
class LinePeer {
 public:
  static constexpr uint64_t kNever = UINT64_MAX;
  virtual ~LinePeer() = default;
  virtual void Received(const uint8_t* data, size_t count, uint64_t nowMicros) = 0;
  virtual void SetBaud(uint32_t baud, uint64_t nowMicros) = 0;
  virtual void SetDtr(bool high, uint64_t nowMicros) = 0;
  virtual void SetBreak(bool on, uint64_t nowMicros) = 0;
  // When the peer next has something to do.
  virtual uint64_t NextEventMicros() = 0;
  // Does what is due; appends what it sends toward the client to `out`.
  virtual void RunUntil(uint64_t nowMicros, std::string& out) = 0;
};

class Rfc2217TestServer {
 public:
  struct Event {
    std::string what;  // "baud 19200", "dtr on", "break off", "purge 2", "out: <bytes>"...
    uint64_t micros;
  };

  // `peer` may be null: then what the client sends is only recorded.
  // `receiveBuffer` (bytes, 0 for the system's) bounds what the client can
  // send ahead while the server does not read.
  explicit Rfc2217TestServer(LinePeer* peer = nullptr, int receiveBuffer = 0) : peer_(peer) {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0) {
      setsockopt(listen_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listen_, 4);
    getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~Rfc2217TestServer() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stopping_ = true;
    }
    if (client_ >= 0) shutdown(client_, SHUT_RDWR);  // ends a send that blocks
    wake_.Signal();
    thread_.join();
    close(listen_);
  }
  Rfc2217TestServer(const Rfc2217TestServer&) = delete;
  Rfc2217TestServer& operator=(const Rfc2217TestServer&) = delete;

  std::string Name() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }

  // Sends `bytes` to the client as data (0FFh escaped by the Telnet layer).
  void Send(const std::string& bytes) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      toSend_ += bytes;
    }
    wake_.Signal();
  }
  // While paused the server reads nothing from the client.
  void PauseReading(bool paused) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      paused_ = paused;
    }
    wake_.Signal();
  }

  std::vector<Event> Events() const {
    std::lock_guard<std::mutex> hold(lock_);
    return events_;
  }
  std::string ReceivedData() const {
    std::lock_guard<std::mutex> hold(lock_);
    return received_;
  }
  // Waits up to `seconds` until `ready` (called under the lock with the log)
  // holds; whether it did.
  bool WaitFor(const std::function<bool(const std::vector<Event>&, const std::string&)>& ready,
               double seconds) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::duration<double>(seconds),
                             [&] { return ready(events_, received_); });
  }

 private:
  void Serve() {
    while (!Stopping()) {
      if (client_ < 0) {
        AwaitClient();
        continue;
      }
      RunPeer();
      TakeToSend();
      bool reading = !Paused();
      uint64_t next = peer_ ? peer_->NextEventMicros() : LinePeer::kNever;
      uint64_t now = MonotonicMicros();
      int timeout = next == LinePeer::kNever
                        ? -1
                        : static_cast<int>(next > now ? (next - now + 999) / 1000 : 0);
      pollfd fds[2] = {{wake_.ReadFd(), POLLIN, 0},
                       {client_, static_cast<short>(reading ? POLLIN : 0), 0}};
      if (poll(fds, 2, timeout) < 0) continue;
      if (fds[0].revents & POLLIN) wake_.Drain();
      if (reading && fds[1].revents != 0) ReadClient();
    }
    EndClient();
  }

  void AwaitClient() {
    pollfd fds[2] = {{wake_.ReadFd(), POLLIN, 0}, {listen_, POLLIN, 0}};
    if (poll(fds, 2, -1) <= 0) return;
    if (fds[0].revents & POLLIN) wake_.Drain();
    if (!(fds[1].revents & POLLIN)) return;
    client_ = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    static const telnet_telopt_t kOptions[] = {
        {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
        {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
        {kComPortOption, TELNET_WONT, TELNET_DO},
        {-1, 0, 0},
    };
    if (client_ >= 0) telnet_ = telnet_init(kOptions, &Rfc2217TestServer::OnEvent, 0, this);
  }

  void EndClient() {
    if (telnet_) telnet_free(telnet_);
    telnet_ = nullptr;
    if (client_ >= 0) close(client_);
    client_ = -1;
  }

  void ReadClient() {
    char buffer[4096];
    ssize_t n = recv(client_, buffer, sizeof buffer, 0);
    if (n <= 0) {
      EndClient();
      return;
    }
    telnet_recv(telnet_, buffer, static_cast<size_t>(n));
  }

  void RunPeer() {
    if (!peer_) return;
    std::string out;
    peer_->RunUntil(MonotonicMicros(), out);
    SendData(out);
  }

  void TakeToSend() {
    std::string out;
    {
      std::lock_guard<std::mutex> hold(lock_);
      out.swap(toSend_);
    }
    SendData(out);
  }

  void SendData(const std::string& out) {
    if (out.empty() || !telnet_) return;
    Record("out: " + out, true);
    telnet_send(telnet_, out.data(), out.size());
  }

  static void OnEvent(telnet_t*, telnet_event_t* event, void* self) {
    static_cast<Rfc2217TestServer*>(self)->Handle(*event);
  }

  void Handle(const telnet_event_t& event) {
    const uint64_t now = MonotonicMicros();
    if (event.type == TELNET_EV_SEND) {
      const char* data = event.data.buffer;
      size_t left = event.data.size;
      while (left > 0 && client_ >= 0) {
        ssize_t n = send(client_, data, left, MSG_NOSIGNAL);
        if (n <= 0) return;
        data += n;
        left -= static_cast<size_t>(n);
      }
    } else if (event.type == TELNET_EV_DATA) {
      {
        std::lock_guard<std::mutex> hold(lock_);
        received_.append(event.data.buffer, event.data.size);
      }
      changed_.notify_all();
      if (peer_) {
        peer_->Received(reinterpret_cast<const uint8_t*>(event.data.buffer), event.data.size, now);
      }
    } else if (event.type == TELNET_EV_SUBNEGOTIATION && event.sub.telopt == kComPortOption &&
               event.sub.size >= 2) {
      ComPortRequest(std::string(event.sub.buffer, event.sub.size), now);
    }
  }

  // Applies a request and answers it with the value asked for.
  void ComPortRequest(const std::string& request, uint64_t now) {
    const auto command = static_cast<uint8_t>(request[0]);
    uint32_t value = 0;
    for (size_t i = 1; i < request.size(); ++i)
      value = (value << 8) | static_cast<uint8_t>(request[i]);
    Record(Describe(command, value), false);
    if (peer_ && command == 1) peer_->SetBaud(value, now);
    if (peer_ && command == 5 && (value == 8 || value == 9)) peer_->SetDtr(value == 8, now);
    if (peer_ && command == 5 && (value == 5 || value == 6)) peer_->SetBreak(value == 5, now);
    std::string answer = request;
    answer[0] = static_cast<char>(command + 100);
    telnet_subnegotiation(telnet_, kComPortOption, answer.data(), answer.size());
  }

  static std::string Describe(uint8_t command, uint32_t value) {
    const std::string number = std::to_string(value);
    switch (command) {
      case 1:
        return "baud " + number;
      case 2:
        return "data-size " + number;
      case 3:
        return "parity " + number;
      case 4:
        return "stop-size " + number;
      case 12:
        return "purge " + number;
      default:
        break;
    }
    if (command != 5) return "command " + std::to_string(command) + " " + number;
    switch (value) {
      case 1:
        return "flow none";
      case 5:
        return "break on";
      case 6:
        return "break off";
      case 8:
        return "dtr on";
      case 9:
        return "dtr off";
      case 11:
        return "rts on";
      case 12:
        return "rts off";
      default:
        return "control " + number;
    }
  }

  // Adds to the log; consecutive output joins one entry.
  void Record(const std::string& what, bool output) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (output && !events_.empty() && events_.back().what.rfind("out: ", 0) == 0) {
        events_.back().what += what.substr(5);
      } else {
        events_.push_back({what, MonotonicMicros()});
      }
    }
    changed_.notify_all();
  }

  bool Stopping() const {
    std::lock_guard<std::mutex> hold(lock_);
    return stopping_;
  }
  bool Paused() const {
    std::lock_guard<std::mutex> hold(lock_);
    return paused_;
  }

  static constexpr unsigned char kComPortOption = 44;

  LinePeer* const peer_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<int> client_{-1};  // written by the server thread alone
  telnet_t* telnet_ = nullptr;
  WakePipe wake_;
  mutable std::mutex lock_;  // what follows
  std::condition_variable changed_;
  bool stopping_ = false;
  bool paused_ = false;
  std::string toSend_;
  std::vector<Event> events_;
  std::string received_;
  std::thread thread_;  // last: started when everything above exists
};

}  // namespace zav::testing
