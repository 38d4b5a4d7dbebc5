// Standard input when it is not a terminal (a pipe, a file): lines in pieces
// and single bytes from one buffer.
//
// Principles of operation. Bytes are read from the descriptor in blocks into a
// buffer that both `ReadPiece` and `ReadByte` take from, so a key read between
// two line reads takes exactly the next byte of the input. Before each read
// that could block, `awaitReadable` is called; the host makes it wait in its
// own poll loop, so that ctrl-break and timed devices are served while the
// other end of a pipe is silent.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace zav {

class StreamReader {
 public:
  StreamReader(int fd, std::function<void()> awaitReadable)
      : fd_(fd), awaitReadable_(std::move(awaitReadable)) {}

  // One piece of a line: at most `capacity`-1 bytes, stopping after a newline
  // (kept); zero-terminated. The rest of a longer line stays for the next
  // call. False at the end of input when nothing was read.
  bool ReadPiece(char* buffer, size_t capacity);
  // The next byte, or -1 at the end of input (or on a read error).
  int ReadByte();

 private:
  // Makes at least one byte available; false at the end of input.
  bool Fill();

  int fd_;
  std::function<void()> awaitReadable_;
  std::string buffer_;
  size_t position_ = 0;
  bool ended_ = false;
};

}  // namespace zav
