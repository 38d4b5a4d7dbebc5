#include "dosutil/dos_utilities.h"
#include "shell/console.h"

namespace zav {

int16_t CdCommand(Zav& zav) {
  if (zav.args.count == 1) {
    FileOpenStatus status = zav.host.ChangeDirectory(zav.args.Arg(1));
    // A device that failed is reported as such below, not as a bad path.
    if (status.critical) zav.shell.criticalError = 1;
    if (status.error != 0 && zav.shell.criticalError != 1) ConsoleWrite(zav, "  Path not found.\n");
    if (zav.shell.criticalError == 1) {
      ConsoleWrite(zav, "  Unable to change directory.\n");
      zav.shell.criticalError = 0;
      return 0;
    }
    // A drive letter before a ":" would now become the current drive; this
    // host has one file system, and the path change already took the letter
    // as naming it, so there is nothing left to select.
  }
  ConsolePrintf(zav, "  %s", zav.host.CurrentDirectory().c_str());
  return 1;
}

}  // namespace zav
