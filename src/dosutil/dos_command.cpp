#include <optional>
#include <string>

#include "dosutil/dos_utilities.h"
#include "serial/link_commands.h"
#include "shell/arguments.h"
#include "shell/console.h"

namespace zav {

namespace {

// The command shell to run: COMSPEC as DOS named it, else the user's own
// shell, else the system's. None when COMSPEC is set but empty.
std::optional<std::string> CommandShell(Zav& zav) {
  if (std::optional<std::string> comspec = zav.host.GetEnv("COMSPEC")) {
    if (comspec->empty()) return std::nullopt;
    return comspec;
  }
  std::optional<std::string> shell = zav.host.GetEnv("SHELL");
  if (shell && !shell->empty()) return shell;
  return std::string("/bin/sh");
}

// The port in use is set up again through COM, with its number as the one
// argument ("com 0" when none is open, which COM refuses).
void SelectPortAgain(Zav& zav) {
  char line[32];
  std::snprintf(line, sizeof line, "com %d", zav.port.number);
  Tokenize(zav, line);
  ComCommand(zav);
}

void ClearScreenAgain(Zav& zav) {
  if (zav.terminalHooks) {
    zav.terminalHooks->ClearScreen(zav);
  } else {
    zav.host.ClearScreen();
  }
}

}  // namespace

int16_t DosCommand(Zav& zav) {
  if (zav.terminalHooks) zav.terminalHooks->SaveCaptureIfOn(zav);
  std::optional<std::string> program = CommandShell(zav);
  if (!program) {
    ConsoleWrite(zav, "Unable to find COMSPEC.\n");
    return 0;
  }
  zav.host.ClearScreen();
  ConsoleWrite(zav, "Type EXIT to return to ZV.\n");
  ChildResult result = zav.host.RunChildProgram(*program);
  // A shell left with EXIT ends with the status of the last command typed in
  // it, so a non-zero code says nothing about the shell itself: only a shell
  // that could not run, or did not end by itself, counts as failed.
  if (!result.started || result.killed) {
    // The error number says why a shell could not run; one that was killed
    // has none, and its status (128 + the signal) says more than a stale one.
    ConsolePrintf(zav, "error on spawn: %d\n", result.started ? result.exitStatus : result.error);
    return 0;
  }
  SelectPortAgain(zav);
  ClearScreenAgain(zav);
  if (zav.shell.terminalMode == 1 && zav.terminalHooks) zav.terminalHooks->DrawStatusLine(zav);
  ConsoleWrite(zav, "Welcome back to ZAV.\n");
  return 1;
}

}  // namespace zav
