#include "app/exit_command.h"

#include "serial/serial_driver.h"
#include "shell/console.h"
#include "shell/script_commands.h"

namespace zav {

namespace {

constexpr int kBottomRow = 24;  // row 25 of the 80x25 screen

}  // namespace

int16_t ExitCommand(Zav& zav) {
  PortClose(zav);
  if (zav.terminalHooks) zav.terminalHooks->SaveCaptureIfOn(zav);
  if (zav.shell.logging == 1) LogoffCommand(zav);
  // The terminal window's screen is left with the cursor on a fresh line
  // below the status line.
  if (zav.shell.terminalMode == 1) {
    zav.host.Video().SetCursor(kBottomRow, 0);
    zav.host.WriteStdout("\n");
  }
  throw ProgramExit{1};
}

}  // namespace zav
