// What a network serial port has encoded for the socket and not yet written.
//
// Principles of operation. The Telnet layer hands over its output in pieces:
// runs of data, escapes (a data byte 0FFh doubled) and control (negotiation,
// COM-PORT-OPTION requests). The pieces wait here in order and are written
// to the non-blocking socket as far as it takes them; any thread may add or
// write, one at a time under the outbox's own lock, which is never held while
// waiting.
//
// When the user abandons a write (ctrl-break), the data not yet written is
// dropped, as a UART fed byte by byte falls silent, but the Telnet stream
// must stay whole: control, and the second half of an escape whose first
// byte is already out, are still sent. Adjacent pieces of one kind are kept
// as one (an escape piece is then a run of 0FFh pairs).
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

namespace zav {

class NetOutbox {
 public:
  enum class Kind { kData, kEscape, kControl };

  struct Progress {
    size_t written = 0;  // bytes the socket took in this call
    bool empty = false;  // nothing is left to write
    int error = 0;       // errno of a failed write; 0 when the socket only was full
  };

  void Add(const char* bytes, size_t size, Kind kind);
  // Writes what the socket takes now, without waiting.
  Progress WriteWhatFits(int socketFd);
  // Drops the data that has not started; see above.
  void DropUnsentData();
  bool Empty() const;

 private:
  struct Piece {
    std::string bytes;
    Kind kind;
    size_t sent = 0;
  };
  mutable std::mutex lock_;
  std::deque<Piece> pieces_;
};

}  // namespace zav
