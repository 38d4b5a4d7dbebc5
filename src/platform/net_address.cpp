#include "platform/net_address.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace zav {

namespace {

struct Scheme {
  const char* prefix;
  NetPortKind kind;
};
constexpr Scheme kSchemes[] = {
    {"rfc2217://", NetPortKind::kTelnetComPort},
    {"tcp://", NetPortKind::kRawTcp},
};

const Scheme* FindScheme(const std::string& name) {
  for (const Scheme& scheme : kSchemes) {
    if (name.rfind(scheme.prefix, 0) == 0) return &scheme;
  }
  return nullptr;
}

bool IsPortNumber(const std::string& text) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  long value = std::stol(text);
  return value >= 1 && value <= 65535;
}

// Splits "HOST:PORT" or "[V6]:PORT"; false when there is no port.
bool SplitHostPort(const std::string& text, std::string& host, std::string& port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  host = text.substr(0, colon);
  port = text.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  return !host.empty() && host.find_first_of("[]/") == std::string::npos;
}

using Clock = std::chrono::steady_clock;

int MillisLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for a non-blocking connect to finish; 0 or the errno of its failure,
// ETIMEDOUT at the deadline, ECANCELED when the user gave up.
int AwaitConnect(int fd, const NetCancel& cancel, Clock::time_point deadline) {
  for (;;) {
    pollfd fds[2] = {{fd, POLLOUT, 0}, {cancel.fd, POLLIN, 0}};
    int ready = ::poll(fds, cancel.fd >= 0 ? 2 : 1, MillisLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errno;
    if (ready == 0) return ETIMEDOUT;
    if (cancel.fd >= 0 && (fds[1].revents & POLLIN)) {
      if (cancel.requested()) return ECANCELED;
      continue;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
  }
}

// One attempt at one resolved address: the socket, or -1 with `error` set.
int TryAddress(const addrinfo& candidate, const NetCancel& cancel, Clock::time_point deadline,
               int& error) {
  int fd = ::socket(candidate.ai_family, candidate.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                    candidate.ai_protocol);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  error = ::connect(fd, candidate.ai_addr, candidate.ai_addrlen) == 0 ? 0 : errno;
  if (error == EINPROGRESS) error = AwaitConnect(fd, cancel, deadline);
  if (error != 0) {
    ::close(fd);
    return -1;
  }
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

}  // namespace

bool IsNetPortName(const std::string& name) {
  return FindScheme(name) != nullptr;
}

std::optional<NetPortAddress> ParseNetPortName(const std::string& name, std::string& error) {
  const Scheme* scheme = FindScheme(name);
  if (scheme == nullptr) {
    error = "not a network port name";
    return std::nullopt;
  }
  NetPortAddress address{scheme->kind, "", "", name.substr(std::strlen(scheme->prefix))};
  if (!SplitHostPort(address.shown, address.host, address.port) || !IsPortNumber(address.port)) {
    error = "expected HOST:PORT after " + std::string(scheme->prefix);
    return std::nullopt;
  }
  return address;
}

bool NetCancel::Check() const {
  if (fd < 0) return false;
  pollfd readable{fd, POLLIN, 0};
  return ::poll(&readable, 1, 0) > 0 && requested();
}

ConnectOutcome ConnectWithTimeout(const NetPortAddress& address, int timeoutMillis,
                                  const NetCancel& cancel, int& socketFd, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int status = ::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found);
  if (status != 0) {
    error = ::gai_strerror(status);
    return ConnectOutcome::kFailed;
  }
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMillis);
  int lastError = ECONNREFUSED;
  socketFd = -1;
  for (addrinfo* candidate = found; candidate && socketFd < 0; candidate = candidate->ai_next) {
    socketFd = TryAddress(*candidate, cancel, deadline, lastError);
    if (lastError == ECANCELED || lastError == ETIMEDOUT) break;
  }
  ::freeaddrinfo(found);
  if (socketFd >= 0) return ConnectOutcome::kConnected;
  if (lastError == ECANCELED) return ConnectOutcome::kCancelled;
  error = lastError == ETIMEDOUT ? "no answer to the connection within " +
                                       std::to_string(timeoutMillis / 1000) + " seconds"
                                 : std::string(std::strerror(lastError));
  return ConnectOutcome::kFailed;
}

}  // namespace zav
