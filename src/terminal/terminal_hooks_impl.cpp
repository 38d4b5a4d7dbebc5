#include "terminal/terminal_hooks_impl.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "screen/text_window.h"
#include "serial/serial_driver.h"
#include "serial/timer_keys.h"
#include "terminal/capture_buffer.h"
#include "terminal/status_line.h"
#include "terminal/terminal_mode.h"

namespace zav {

namespace {

constexpr uint8_t kCtrlS = 0x13;
constexpr uint8_t kCtrlC = 0x03;

// The one look at the keyboard before console text: ctrl-S holds the output
// until the next key (which is used up), ctrl-C goes to the target, any other
// key (both halves of an extended one) is dropped.
void ServeConsoleKey(Zav& zav) {
  if (!KeyAvailable(zav)) return;
  uint8_t key = ReadKey(zav);
  if (key == kCtrlS) {
    if (ReadKey(zav) == 0) ReadKey(zav);
  } else if (key == kCtrlC) {
    SendInterrupt(zav);
  } else if (key == 0) {
    ReadKey(zav);
  }
}

class TerminalModeHooks : public TerminalHooks {
 public:
  void ResumeTerminalMode(Zav& zav) override { TermCommand(zav); }

  void WriteConsoleText(Zav& zav, const char* text) override {
    ServeConsoleKey(zav);
    WindowPutChars(zav, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
  }

  void SaveCaptureIfOn(Zav& zav) override {
    if (zav.capture.captureOn == 1) SaveCapture(zav);
  }

  int16_t ClearScreen(Zav& zav) override { return ClsCommand(zav); }

  void DrawStatusLine(Zav& zav) override { zav::DrawStatusLine(zav); }

  bool ReadWindowLine(Zav& zav, char* line, size_t capacity) override {
    if (capacity == 0) return false;
    line[0] = '\0';
    const size_t maximum = std::min<size_t>(capacity - 1, UINT16_MAX);
    return WindowReadLine(zav, line, static_cast<uint16_t>(maximum)) == 1;
  }
};

}  // namespace

std::unique_ptr<TerminalHooks> MakeTerminalHooks() {
  return std::make_unique<TerminalModeHooks>();
}

}  // namespace zav
