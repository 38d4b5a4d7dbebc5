/*
 * Reads a line of keys into the caller's buffer in the current window: text already in the buffer
 * is shown and kept, accepted keys are echoed and stored, and refused keys ring the bell.
 */
#include <cstring>

#include "screen/text_window.h"

namespace zav {

namespace {

constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kBell = 0x07;

// Space to lower-case z: the braces, bar and tilde are refused as well.
bool Accepted(uint8_t key) {
  return key >= 0x20 && key <= 0x7A;
}

}  // namespace

int16_t WindowReadLine(Zav& zav, char* buffer, uint16_t maximum) {
  if (zav.screen.currentWindow == 0) return 0;
  size_t present = std::strlen(buffer);
  WindowPutChars(zav, reinterpret_cast<const uint8_t*>(buffer), present);
  // Existing text longer than maximum is shown whole but cut to maximum characters, so the buffer
  // needs maximum + 1 bytes.
  size_t n = present < maximum ? present : maximum;
  buffer[n] = '\0';
  for (;;) {
    uint8_t key = zav.host.ReadKey();
    if (key == kBackspace) {
      if (n == 0) continue;
      WindowPrintf(zav, "\b \b");
      buffer[--n] = '\0';
    } else if (key == kEnter) {
      return 1;
    } else if (n == maximum || !Accepted(key)) {
      WindowPutChar(zav, kBell);
    } else {
      WindowPutChar(zav, key);
      buffer[n++] = static_cast<char>(key);
      buffer[n] = '\0';
    }
  }
}

}  // namespace zav
