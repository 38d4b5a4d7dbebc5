// Network serial port names and the connection to their server.
//
// Principles of operation. A COM port may be mapped to a serial port that a
// server on the network drives: "rfc2217://HOST:PORT" speaks Telnet with the
// COM-PORT-OPTION (speed, line format, modem lines and break are set on the
// server's port), "tcp://HOST:PORT" is a raw byte bridge with no control at
// all. HOST is a name, an IPv4 address or an IPv6 address in brackets.
//
// Connecting never blocks without a limit: the attempt ends after its
// time-out, and at once when the caller's cancel check says so. The name
// lookup counts in that limit: the system's lookup may wait long for a name
// server, so it runs on a thread of its own that is left to finish alone
// (and free what it found) when the limit passes first. An address written
// as numbers is taken as it is, without a thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct addrinfo;

namespace zav {

enum class NetPortKind { kTelnetComPort, kRawTcp };

struct NetPortAddress {
  NetPortKind kind;
  std::string host;
  std::string port;
  // "HOST:PORT" as the user wrote it, for messages.
  std::string shown;
};

// True when `name` uses one of the network schemes (whether or not the rest
// is well formed).
bool IsNetPortName(const std::string& name);

// Parses a network port name; nullopt with `error` set when it is malformed.
std::optional<NetPortAddress> ParseNetPortName(const std::string& name, std::string& error);

// How a wait learns that the user gave up (ctrl-break): whenever `fd` (a wake
// pipe) becomes readable, `requested` is asked, and drains the pipe. With fd
// -1 nothing cancels.
struct NetCancel {
  int fd = -1;
  std::function<bool()> requested;
  // Non-blocking: whether `fd` is readable and `requested` says yes.
  bool Check() const;
};

enum class ConnectOutcome { kConnected, kFailed, kCancelled };

// A name lookup of getaddrinfo's shape (results freed with freeaddrinfo).
using NameLookup =
    std::function<int(const char* host, const char* port, const addrinfo* hints, addrinfo** found)>;

// Connects a TCP socket to `address` within `timeoutMillis`, the name lookup
// included (every address the name resolves to is tried in turn, within the
// same limit). On success the socket is non-blocking and close-on-exec, with
// Nagle's delay off; on failure `error` says why, in words. `lookup` replaces
// the system's name lookup when given.
ConnectOutcome ConnectWithTimeout(const NetPortAddress& address, int timeoutMillis,
                                  const NetCancel& cancel, int& socketFd, std::string& error,
                                  const NameLookup& lookup = {});

}  // namespace zav
