#include "shell/main_loop.h"

#include "shell/console.h"
#include "shell/dispatcher.h"
#include "shell/script_commands.h"
#include "shell/secret_mask.h"
#include "zav_version.h"

namespace zav {

const char kBanner[] =
    "\n"
    "     Command shell for the QZ830x serial bootstrap loader\n"
    "                            Zav - Version " ZAV_VERSION
    "\n"
    "         Type HELP for the list of commands.\n"
    "\n";

namespace {

constexpr char kPrompt[] = "\nzav> ";
constexpr size_t kLineBuffer = 200;

// The EXIT steps, through the table's row that ends the program; they end in
// ProgramExit.
[[noreturn]] void PerformExit(Zav& zav) {
  int16_t position = FindFlaggedRow(zav, ENDS_PROGRAM);
  if (position >= 0) {
    const CommandEntry& row = zav.commandTable[static_cast<size_t>(position)];
    if (row.handler) row.handler(zav);
  }
  throw ProgramExit{1};
}

void OnCtrlBreak(Zav& zav) {
  ConsoleWrite(zav, "<CTRL Break>   ");
  if (zav.shell.scriptRunning == 1) {
    ConsoleWrite(zav, "Exiting to DOS");
    PerformExit(zav);
  }
  ConsoleWrite(zav, "Use EXIT to return to DOS");
}

// Returns true when ctrl-break ended the start-up script.
bool StartUp(Zav& zav, int argc, char** argv) {
  ConsoleWrite(zav, kBanner);
  BuildFirstLetterIndex(zav);
  try {
    if (argc > 1) {
      RunScript(zav, argv[1]);
    } else {
      ConsoleWrite(zav, "Please select a COM port using the COM command\n");
    }
  } catch (const CtrlBreak&) {
    return true;
  }
  return false;
}

// Never returns normally: the end of input ends the program as EXIT does.
[[noreturn]] void CommandLoop(Zav& zav) {
  char line[kLineBuffer];
  for (;;) {
    if (!zav.host.ReadLine(kPrompt, line, kMaxLineLength + 1, LineUse::kCommand)) PerformExit(zav);
    zav.shell.consoleColumn = 0;  // the line's end left the terminal on a fresh row
    // A line that holds a secret (KEY's) must not be recalled by the arrow keys.
    if (LineSafeToShow(zav, line) != line) zav.host.ForgetLastLine();
    DispatchLine(zav, line);
  }
}

}  // namespace

int RunShell(Zav& zav, int argc, char** argv) {
  try {
    bool breakSeen = StartUp(zav, argc, argv);
    for (;;) {
      // The restart point. The break's own messages are written inside the
      // try, so a second ctrl-break while they are written is caught too.
      try {
        if (breakSeen) {
          breakSeen = false;
          OnCtrlBreak(zav);
        }
        if (zav.shell.terminalMode == 1 && zav.terminalHooks) {
          zav.terminalHooks->ResumeTerminalMode(zav);
        }
        CommandLoop(zav);
      } catch (const CtrlBreak&) {
        breakSeen = true;
      }
    }
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
}

}  // namespace zav
