/*
 * Both readers take from one block buffer that Fill refills only once every buffered byte is used;
 * the end of input is sticky, so later calls return at once.
 */
#include "platform/stream_reader.h"

#include <unistd.h>

#include <cerrno>

namespace zav {

bool StreamReader::Fill() {
  if (position_ < buffer_.size()) return true;
  buffer_.clear();
  position_ = 0;
  while (!ended_) {
    if (awaitReadable_) awaitReadable_();
    char block[4096];
    ssize_t n = ::read(fd_, block, sizeof block);
    if (n > 0) {
      buffer_.assign(block, static_cast<size_t>(n));
      return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // The end of input; a read error ends it too, as a lost pipe would.
    ended_ = true;
  }
  return false;
}

bool StreamReader::ReadPiece(char* buffer, size_t capacity) {
  if (capacity == 0) return false;
  size_t n = 0;
  // n + 1 < capacity keeps one place for the terminator; with capacity 1 only the terminator is
  // written and the result is false.
  while (n + 1 < capacity && Fill()) {
    char c = buffer_[position_++];
    buffer[n++] = c;
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  return n > 0;
}

int StreamReader::ReadByte() {
  if (!Fill()) return -1;
  // The cast returns byte 0xFF as 255, apart from the -1 of end of input.
  return static_cast<unsigned char>(buffer_[position_++]);
}

}  // namespace zav
