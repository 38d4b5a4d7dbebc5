/*
 * Keeps the socket-bound pieces in order under one lock. Add joins adjacent pieces of the same
 * kind. WriteWhatFits sends from the front until the socket refuses, keeping each piece's sent
 * count. DropUnsentData keeps control pieces and completes a half-sent escape pair.
 */
#include "platform/net_outbox.h"

#include <sys/socket.h>

#include <cerrno>

namespace zav {

void NetOutbox::Add(const char* bytes, size_t size, Kind kind) {
  if (size == 0) return;
  std::lock_guard<std::mutex> hold(lock_);
  // Pieces of one kind join: a long run of 0FFh bytes stays one piece.
  if (!pieces_.empty() && pieces_.back().kind == kind) {
    pieces_.back().bytes.append(bytes, size);
  } else {
    pieces_.push_back(Piece{std::string(bytes, size), kind, 0});
  }
}

NetOutbox::Progress NetOutbox::WriteWhatFits(int socketFd) {
  Progress progress;
  std::lock_guard<std::mutex> hold(lock_);
  while (!pieces_.empty()) {
    Piece& piece = pieces_.front();
    ssize_t n = ::send(socketFd, piece.bytes.data() + piece.sent, piece.bytes.size() - piece.sent,
                       MSG_NOSIGNAL | MSG_DONTWAIT);
    // An interrupted send is retried on the same piece.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A full socket leaves error 0 and empty false, so the caller waits for room rather than
      // failing.
      if (errno != EAGAIN && errno != EWOULDBLOCK) progress.error = errno;
      return progress;
    }
    progress.written += static_cast<size_t>(n);
    piece.sent += static_cast<size_t>(n);
    // A partly sent piece stays at the front, and the next call resumes at its sent offset.
    if (piece.sent == piece.bytes.size()) pieces_.pop_front();
  }
  progress.empty = true;
  return progress;
}

void NetOutbox::DropUnsentData() {
  std::lock_guard<std::mutex> hold(lock_);
  std::deque<Piece> kept;
  for (Piece& piece : pieces_) {
    if (piece.kind == Kind::kControl) {
      kept.push_back(std::move(piece));
    } else if (piece.kind == Kind::kEscape && piece.sent % 2 == 1) {
      // Escapes are pairs: the half of one that is out needs its other half.
      piece.bytes.resize(piece.sent + 1);
      // For example, with 3 of 6 escape bytes out, the piece is resized to 4, so only byte 3 goes
      // next.
      kept.push_back(std::move(piece));
    }
  }
  pieces_ = std::move(kept);
}

bool NetOutbox::Empty() const {
  std::lock_guard<std::mutex> hold(lock_);
  return pieces_.empty();
}

}  // namespace zav
