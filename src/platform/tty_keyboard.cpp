/*
 * Pump reads whatever the terminal has ready, never blocking, and hands each chunk to Accept,
 * which runs it through the KeyDecoder, queues the decoded keys and notes when the last byte came.
 * FlushIfDue then releases a sequence the decoder still holds once the pause since that byte is
 * over or the terminal has ended. Peek and Take walk the codes of the front key, popping it when
 * all are taken. TakeUnread hands back the raw bytes of the untouched keys and of what the decoder
 * holds.
 */
#include "platform/tty_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace zav {

void TtyKeyboard::Pump(uint64_t nowMicros) {
  while (!ended_) {
    struct pollfd p = {fd_, POLLIN, 0};
    // A timeout of 0 only asks what is ready now, so Pump never blocks.
    int ready = ::poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    // Ready without POLLIN: a hang-up or error ends the terminal; anything else just stops this
    // round.
    if ((p.revents & POLLIN) == 0) {
      ended_ = (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
      break;
    }
    char buffer[256];
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      ended_ = true;
      break;
    }
    Accept(buffer, static_cast<size_t>(n), nowMicros);
  }
  // Runs even when nothing was read, so a held ESC whose pause ran out is flushed on time.
  FlushIfDue(nowMicros);
}

void TtyKeyboard::Accept(const char* bytes, size_t count, uint64_t nowMicros) {
  std::vector<DecodedKey> decoded;
  for (size_t i = 0; i < count; ++i) decoder_.Feed(static_cast<uint8_t>(bytes[i]), decoded);
  for (DecodedKey& key : decoded) keys_.push_back(std::move(key));
  // An empty call does not move the time, so it cannot stretch the pause: ESC at 1000 µs gives a
  // deadline of 51000 µs.
  if (count > 0) lastByteMicros_ = nowMicros;
}

void TtyKeyboard::FlushIfDue(uint64_t nowMicros) {
  // At the terminal's end no byte can complete the sequence.
  if (decoder_.Pending() && (ended_ || nowMicros >= FlushDeadline())) {
    std::vector<DecodedKey> flushed;
    decoder_.Flush(flushed);
    for (DecodedKey& key : flushed) keys_.push_back(std::move(key));
  }
}

int TtyKeyboard::Peek() const {
  return keys_.empty() ? -1 : keys_.front().codes[takenOfFront_];
}

uint8_t TtyKeyboard::Take() {
  // For a two-code key the first call returns 0 and leaves the key; the second returns the scan
  // code and pops it.
  uint8_t code = keys_.front().codes[takenOfFront_++];
  if (takenOfFront_ == keys_.front().count) {
    keys_.pop_front();
    takenOfFront_ = 0;
  }
  return code;
}

uint64_t TtyKeyboard::FlushDeadline() const {
  return decoder_.Pending() ? lastByteMicros_ + kEscapePauseMicros : UINT64_MAX;
}

std::string TtyKeyboard::TakeUnread() {
  std::string unread;
  // An extended key whose 0 was taken is half read: its scan code is dropped.
  if (takenOfFront_ > 0) {
    keys_.pop_front();
    takenOfFront_ = 0;
  }
  for (const DecodedKey& key : keys_) unread += key.raw;
  keys_.clear();
  unread += decoder_.TakeHeld();
  return unread;
}

}  // namespace zav
