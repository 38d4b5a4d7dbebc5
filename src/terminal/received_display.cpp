/*
 * Puts received bytes on the terminal window and, while capture is on, into the capture buffer.
 * ShowWaitingBytes drains the receive ring into a stack array for ShowReceived. ShowReceived picks
 * plain or debug display from the terminal's debug mode. Capture always stores the raw bytes,
 * never the hex form.
 */
#include "terminal/received_display.h"

#include <cstdio>

#include "context/receive_ring.h"
#include "screen/text_window.h"
#include "serial/serial_driver.h"
#include "shell/console.h"
#include "terminal/capture_buffer.h"

namespace zav {

namespace {

bool ShownInHex(uint8_t byte, DebugRange range) {
  return byte < 0x20 || (range == DebugRange::kControlAndDelete && byte > 0x7E);
}

// Plain runs go to the window in one piece; each control byte goes through
// the console as "<%2.2X>".
void ShowInDebugForm(Zav& zav, const uint8_t* bytes, size_t count, DebugRange range) {
  size_t runStart = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!ShownInHex(bytes[i], range)) continue;
    WindowPutChars(zav, bytes + runStart, i - runStart);
    char hex[8];
    std::snprintf(hex, sizeof hex, "<%2.2X>", bytes[i]);
    ConsoleWrite(zav, hex);
    // The hex byte is skipped. For "AB\rC", "AB" goes to the window, "<0D>" to the console, then
    // "C" to the window.
    runStart = i + 1;
  }
  WindowPutChars(zav, bytes + runStart, count - runStart);
}

}  // namespace

void ShowReceived(Zav& zav, const uint8_t* bytes, size_t count, DebugRange range) {
  if (zav.terminal.debugMode == 1) {
    ShowInDebugForm(zav, bytes, count, range);
  } else {
    WindowPutChars(zav, bytes, count);
  }
  if (zav.capture.captureOn == 1) StoreCaptureBytes(zav, bytes, count);
}

bool ShowWaitingBytes(Zav& zav, DebugRange range) {
  // One call takes at most kRingSize bytes.
  uint8_t received[kRingSize];
  size_t count = RingReadMany(zav, received, sizeof received);
  if (count == 0) return false;
  ShowReceived(zav, received, count, range);
  return true;
}

}  // namespace zav
