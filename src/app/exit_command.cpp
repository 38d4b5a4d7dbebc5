#include "app/exit_command.h"

#include "serial/serial_driver.h"
#include "shell/console.h"
#include "shell/script_commands.h"

namespace zav {

int16_t ExitCommand(Zav& zav) {
  PortClose(zav);
  if (zav.terminalHooks) zav.terminalHooks->SaveCaptureIfOn(zav);
  if (zav.shell.logging == 1) LogoffCommand(zav);
  // The terminal window's screen is left with the cursor on a fresh line.
  if (zav.shell.terminalMode == 1) zav.host.WriteStdout("\n");
  throw ProgramExit{1};
}

}  // namespace zav
