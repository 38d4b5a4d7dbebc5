// The program's frame: start-up, the command loop and ctrl-break.
//
// Principles of operation. Start-up prints the banner, builds the command
// index and runs the script named on the command line (or prints the COM-port
// hint). Then the loop shows the prompt, reads a line of at most 189
// characters (a longer one arrives in pieces, each a line of its own) and
// hands it to the dispatcher, until EXIT or QUIT throws `ProgramExit`.
//
// Ctrl-break reaches the shell as a `CtrlBreak` thrown at a poll point of the
// host; unwinding abandons the running command (its files close on the way).
// The catch below is the restart point: during a script the program ends as
// EXIT ends it; otherwise the shell goes back to terminal mode, if that was
// the mode, and to the prompt.
#pragma once

#include "context/zav.h"

namespace zav {

// The banner shown at start-up.
extern const char kBanner[];

// Runs the shell until EXIT, QUIT, ctrl-break in a script or the end of
// standard input; returns the exit status (1). argv[1], when given, names a
// start-up script. zav.commandTable must be set; its EXIT row ends the program.
int RunShell(Zav& zav, int argc, char** argv);

}  // namespace zav
