// Turns the bytes a terminal sends for key presses into PC key codes.
//
// Principles of operation. A terminal sends most keys as one byte, but the
// cursor block, the editing keys and the function keys as escape sequences
// ("\x1b[A" for Up, "\x1b[5~" for PgUp, "\x1bOP" for F1, ...). The PC gave an
// extended key as two codes: 0, then the key's scan code. The decoder is fed
// one byte at a time and holds the bytes of a sequence until it is complete;
// then it yields one `DecodedKey`. A sequence it does not know (F11, a mouse
// report, a key with no PC code) is consumed and yields nothing; so is an
// overlong one, up to its final byte. Backspace,
// which terminals send as 7Fh, becomes the PC's 08h.
//
// ESC alone is also the Escape key. The decoder cannot tell the two apart by
// the bytes; the caller does, by time: when no further byte came within a short
// pause after a held ESC, it calls `Flush`, and the held bytes come out as
// plain keys.
//
// Each decoded key keeps the bytes it came from, so unread keys can be handed
// back unchanged to a line editor.
//
//   bytes 1B 5B 41          -> codes 00 48   (Up)
//   bytes 1B 5B 36 7E       -> codes 00 51   (PgDn)
//   byte  7F                -> code  08      (Backspace)
//   byte  1B, pause, Flush  -> code  1B      (Escape)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zav {

struct DecodedKey {
  uint8_t codes[2] = {0, 0};
  uint8_t count = 0;  // 1 for a plain key, 2 for an extended key (0, scan code)
  std::string raw;    // the bytes the terminal sent for it
};

// Scan codes of the extended keys the decoder yields.
namespace scan {
inline constexpr uint8_t kShiftTab = 0x0F;
inline constexpr uint8_t kF1 = 0x3B;  // F1..F10 are 3Bh..44h
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kPgUp = 0x49;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kPgDn = 0x51;
inline constexpr uint8_t kIns = 0x52;
inline constexpr uint8_t kDel = 0x53;
}  // namespace scan

class KeyDecoder {
 public:
  // Takes one byte from the terminal; appends any key it completes to `keys`.
  void Feed(uint8_t byte, std::vector<DecodedKey>& keys);
  // True while the bytes of an unfinished escape sequence are held.
  bool Pending() const { return !held_.empty() || discarding_; }
  // No byte followed within the pause: each held byte becomes a plain key.
  void Flush(std::vector<DecodedKey>& keys);
  // The held bytes as they came, removed from the decoder.
  std::string TakeHeld();

 private:
  void Finish(uint8_t scanCode, std::vector<DecodedKey>& keys);
  void Drop() { held_.clear(); }
  void FeedInSequence(uint8_t byte, std::vector<DecodedKey>& keys);

  std::string held_;
  bool discarding_ = false;  // inside an overlong sequence, until its final byte
};

// The scan code for the complete sequence `sequence` (starting with ESC), or 0
// when the sequence has no PC key.
uint8_t ScanCodeForSequence(const std::string& sequence);

}  // namespace zav
