/*
 * Parses network port names of the form scheme prefix plus HOST:PORT and connects to them within
 * one deadline. Numeric hosts are resolved inline; other names resolve on a detached thread, which
 * the caller waits on through a wake pipe and the optional cancel descriptor, abandoning it on
 * timeout or cancel. The resolved addresses are then tried in order with non-blocking connects
 * that share the same deadline. The first socket that connects is returned with TCP_NODELAY set.
 */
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
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/wake_pipe.h"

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
    // rfind at position 0 is a starts-with test, so the prefix must match exactly, in the same
    // case.
    if (name.rfind(scheme.prefix, 0) == 0) return &scheme;
  }
  return nullptr;
}

bool IsPortNumber(const std::string& text) {
  // The five-digit cap keeps stol in range; "70000" passes it but fails the range check below.
  if (text.empty() || text.size() > 5) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  long value = std::stol(text);
  return value >= 1 && value <= 65535;
}

// Splits "HOST:PORT" or "[V6]:PORT"; false when there is no port.
bool SplitHostPort(const std::string& text, std::string& host, std::string& port) {
  // The last colon is the split, so "[::1]:23" gives host "[::1]", reduced below to "::1", and
  // port "23".
  size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  host = text.substr(0, colon);
  port = text.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  // Rejects leftover brackets or a slash, as in "[::1:23" or "a/b:23".
  return !host.empty() && host.find_first_of("[]/") == std::string::npos;
}

using Clock = std::chrono::steady_clock;

// Clamped at 0 because a negative poll timeout would wait forever once the deadline has passed.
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
    // Checked before the socket, so a cancel that arrives together with the connect result wins; a
    // readable cancel descriptor without a request just polls again.
    if (cancel.fd >= 0 && (fds[1].revents & POLLIN)) {
      if (cancel.requested()) return ECANCELED;
      continue;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the outcome of the non-blocking connect: 0 on success, otherwise its errno.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
  }
}

std::string SecondsText(int millis) {
  char text[32];
  // 5000 ms gives "5 seconds", 2500 ms gives "2.5 seconds".
  if (millis % 1000 == 0) {
    std::snprintf(text, sizeof text, "%d seconds", millis / 1000);
  } else {
    std::snprintf(text, sizeof text, "%.1f seconds", millis / 1000.0);
  }
  return text;
}

// A lookup running on its own thread, shared by that thread and the waiter.
// Whichever of the two comes last frees what was found.
struct PendingLookup {
  std::mutex lock;
  bool done = false;
  bool abandoned = false;
  int status = 0;
  addrinfo* found = nullptr;
  WakePipe finished;
};

enum class LookupEnd { kDone, kTimedOut, kCancelled, kNoThread };

void RunLookup(const std::shared_ptr<PendingLookup>& pending, const std::string& host,
               const std::string& port, const addrinfo& hints, const NameLookup& lookup) {
  addrinfo* found = nullptr;
  int status = lookup ? lookup(host.c_str(), port.c_str(), &hints, &found)
                      : ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  std::lock_guard<std::mutex> hold(pending->lock);
  // The waiter has gone and will never read `found`, so the thread frees it; otherwise ownership
  // passes to the waiter through `done`.
  if (pending->abandoned) {
    if (found) ::freeaddrinfo(found);
    return;
  }
  pending->status = status;
  pending->found = found;
  pending->done = true;
  pending->finished.Signal();
}

// Waits for the lookup's thread until `deadline` or the user gives up; on
// kDone `status` and `found` hold its result.
LookupEnd AwaitLookup(PendingLookup& pending, const NetCancel& cancel, Clock::time_point deadline,
                      int& status, addrinfo*& found) {
  for (;;) {
    pollfd fds[2] = {{pending.finished.ReadFd(), POLLIN, 0}, {cancel.fd, POLLIN, 0}};
    int ready = ::poll(fds, cancel.fd >= 0 ? 2 : 1, MillisLeft(deadline));
    // `done` is tested first under the lock, so a result that lands at the same moment as the
    // deadline or a cancel is still taken.
    std::lock_guard<std::mutex> hold(pending.lock);
    if (pending.done) {
      status = pending.status;
      found = pending.found;
      return LookupEnd::kDone;
    }
    bool gaveUp = ready > 0 && cancel.fd >= 0 && (fds[1].revents & POLLIN) && cancel.requested();
    // A timeout counts only when poll timed out and the deadline has really passed; any other
    // wakeup loops.
    if (gaveUp || (ready == 0 && MillisLeft(deadline) == 0)) {
      pending.abandoned = true;
      return gaveUp ? LookupEnd::kCancelled : LookupEnd::kTimedOut;
    }
  }
}

LookupEnd LookUpWithin(const NetPortAddress& address, const NameLookup& lookup,
                       const NetCancel& cancel, Clock::time_point deadline, int& status,
                       addrinfo*& found) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The numeric flags make getaddrinfo fail at once for a name instead of asking a name server.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  // Numbers need no name server, and so no thread.
  status = ::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found);
  if (status == 0) return LookupEnd::kDone;
  hints.ai_flags = 0;
  try {
    auto pending = std::make_shared<PendingLookup>();
    // The shared pointer and the arguments are copied into the thread, so the lookup state lives
    // until whichever side finishes last.
    std::thread(RunLookup, pending, address.host, address.port, hints, lookup).detach();
    return AwaitLookup(*pending, cancel, deadline, status, found);
  } catch (const std::system_error&) {
    return LookupEnd::kNoThread;
  }
}

// One attempt at one resolved address: the socket, or -1 with `error` set.
int TryAddress(const addrinfo& candidate, const NetCancel& cancel, Clock::time_point deadline,
               int& error) {
  // Non-blocking, so connect returns EINPROGRESS and the wait is bounded by the deadline and the
  // cancel descriptor.
  int fd = ::socket(candidate.ai_family, candidate.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                    candidate.ai_protocol);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  error = ::connect(fd, candidate.ai_addr, candidate.ai_addrlen) == 0 ? 0 : errno;
  // An immediate success or immediate failure skips the wait.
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
  // A zero poll timeout makes this a non-blocking check; both the readable descriptor and
  // requested() must agree.
  return ::poll(&readable, 1, 0) > 0 && requested();
}

ConnectOutcome ConnectWithTimeout(const NetPortAddress& address, int timeoutMillis,
                                  const NetCancel& cancel, int& socketFd, std::string& error,
                                  const NameLookup& lookup) {
  // One deadline covers the lookup and every connect attempt, so later addresses get only the time
  // that remains.
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMillis);
  addrinfo* found = nullptr;
  int status = 0;
  switch (LookUpWithin(address, lookup, cancel, deadline, status, found)) {
    case LookupEnd::kCancelled:
      return ConnectOutcome::kCancelled;
    case LookupEnd::kTimedOut:
      error = "no answer from the name lookup of " + address.host + " within " +
              SecondsText(timeoutMillis);
      return ConnectOutcome::kFailed;
    case LookupEnd::kNoThread:
      error = "no thread left for the name lookup of " + address.host;
      return ConnectOutcome::kFailed;
    case LookupEnd::kDone:
      break;
  }
  if (status != 0) {
    error = ::gai_strerror(status);
    return ConnectOutcome::kFailed;
  }
  // Starts as ECONNREFUSED so an empty address list still reports an error.
  int lastError = ECONNREFUSED;
  socketFd = -1;
  for (addrinfo* candidate = found; candidate && socketFd < 0; candidate = candidate->ai_next) {
    socketFd = TryAddress(*candidate, cancel, deadline, lastError);
    // Cancel and timeout end the whole attempt because the deadline is shared; any other error
    // moves on to the next address.
    if (lastError == ECANCELED || lastError == ETIMEDOUT) break;
  }
  ::freeaddrinfo(found);
  if (socketFd >= 0) return ConnectOutcome::kConnected;
  if (lastError == ECANCELED) return ConnectOutcome::kCancelled;
  error = lastError == ETIMEDOUT
              ? "no answer to the connection within " + SecondsText(timeoutMillis)
              : std::string(std::strerror(lastError));
  return ConnectOutcome::kFailed;
}

}  // namespace zav
