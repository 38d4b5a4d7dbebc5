#include "terminal/terminal_mode.h"

#include <string>

#include "screen/text_window.h"
#include "serial/serial_driver.h"
#include "serial/timer_keys.h"
#include "shell/console.h"
#include "shell/dispatcher.h"
#include "terminal/received_display.h"
#include "terminal/status_line.h"

namespace zav {

namespace {

// Long enough to mean "until a byte or a key comes": an idle terminal wakes
// for nothing else.
constexpr uint16_t kIdleTicks = 0xFFFF;

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kEndScanCode = 0x4F;
constexpr uint16_t kPromptMaximum = 200;
constexpr uint8_t kLightGreen = 10;
constexpr uint8_t kLightCyan = 11;
constexpr uint8_t kBlack = 0;

// Back to command mode without the window: output goes to standard output
// again and keys are plain keys.
void LeaveScreen(Zav& zav) {
  zav.shell.terminalMode = 0;
  zav.host.ShowVideo(false);
  zav.host.SetRawKeys(false);
}

// Shows the cells and opens the terminal window the first time; false (back
// in command mode, with the reason said) when terminal mode cannot run.
bool TakeScreen(Zav& zav) {
  InitVideo(zav);
  std::string problem = TerminalModeScreenProblem(zav);
  if (!problem.empty()) {
    LeaveScreen(zav);
    ConsoleWrite(zav, problem.c_str());
    return false;
  }
  zav.host.ShowVideo(true);
  zav.host.SetRawKeys(true);
  if (zav.terminal.terminalWindow < 1) {
    zav.terminal.terminalWindow = static_cast<int16_t>(
        OpenWindow(zav, -1, -1, 24, 80, kLightGreen, kBlack, FRAME_AT_ONCE + FRAME_NONE));
  }
  if (zav.terminal.terminalWindow < 1) {
    LeaveScreen(zav);
    ConsoleWrite(zav, "   Not enough memory to run Terminal Emulation.");
    return false;
  }
  return true;
}

uint16_t TerminalWindow(const Zav& zav) {
  return static_cast<uint16_t>(zav.terminal.terminalWindow);
}

// The "\ndt> " prompt: one command line run in light cyan. False when the
// command left terminal mode.
bool RunPromptCommand(Zav& zav) {
  SetWindowColours(zav, TerminalWindow(zav), kLightCyan, kBlack);
  ConsoleWrite(zav, "\ndt> ");
  char line[kPromptMaximum + 1] = "";
  WindowReadLine(zav, line, kPromptMaximum);
  WindowPutChar(zav, '\n');
  DispatchLine(zav, line);
  WindowPutChar(zav, '\n');
  if (zav.shell.terminalMode == 0) return false;
  DrawStatusLine(zav);
  SetWindowColours(zav, TerminalWindow(zav), kLightGreen, kBlack);
  return true;
}

// Keys and breaks sent to a device that has failed (an adapter unplugged, a
// server gone) go nowhere: that is said once, in the window, and again only
// after the device worked in between (COM at the prompt opens it anew).
void ReportKeysLost(Zav& zav, bool& failureShown) {
  const bool failed = zav.port.device && !zav.port.device->Failure().empty();
  if (!failed) {
    failureShown = false;
    return;
  }
  if (failureShown) return;
  // One text: console output in terminal mode takes a waiting key each time.
  ConsolePrintf(zav, "\n   Com %d device failed: %s  Use COM command.\n", zav.port.number,
                zav.port.device->Failure().c_str());
  failureShown = true;
}

// Serves one key; false when terminal mode ended.
bool ServeKey(Zav& zav, bool& failureShown) {
  uint8_t key = ReadKey(zav);
  if (key == kEscape) return RunPromptCommand(zav);
  if (key == 0) {
    if (ReadKey(zav) == kEndScanCode) {
      WindowPrintf(zav, " <BREAK> ");
      SendBreak(zav);
      ReportKeysLost(zav, failureShown);
    }
    return true;
  }
  PortWriteByte(zav, key);
  ReportKeysLost(zav, failureShown);
  return true;
}

void RunTerminalLoop(Zav& zav) {
  bool failureShown = false;
  for (;;) {
    bool received = ShowWaitingBytes(zav, DebugRange::kControlAndDelete);
    if (KeyAvailable(zav)) {
      if (!ServeKey(zav, failureShown)) return;
    } else if (received) {
      zav.host.RefreshVideo();
    } else {
      zav.host.Idle(kIdleTicks);
    }
  }
}

}  // namespace

int16_t TermCommand(Zav& zav) {
  zav.shell.terminalMode = 1;
  if (!TakeScreen(zav)) return 0;
  SelectWindow(zav, TerminalWindow(zav));
  ClsCommand(zav);
  DrawStatusLine(zav);
  SetWindowColours(zav, TerminalWindow(zav), kLightGreen, kBlack);
  WindowPrintf(zav, "\n              -- Dumb Terminal - Press ESC for commands --\n\n");
  RunTerminalLoop(zav);
  return 1;
}

int16_t ZavCommand(Zav& zav) {
  SetWindowCursor(zav, TerminalWindow(zav), 1, 1);
  LeaveScreen(zav);
  ClsCommand(zav);
  return 1;
}

int16_t ClsCommand(Zav& zav) {
  if (zav.shell.terminalMode == 1) {
    ClearWindow(zav, TerminalWindow(zav));
  } else {
    zav.host.ClearScreen();
  }
  return 1;
}

int16_t DebugCommand(Zav& zav) {
  zav.terminal.debugMode = static_cast<int16_t>(1 - zav.terminal.debugMode);
  ConsoleWrite(zav, zav.terminal.debugMode == 1 ? "\n   <DEBUG ON>\n" : "\n   <DEBUG OFF>\n");
  return 1;
}

}  // namespace zav
