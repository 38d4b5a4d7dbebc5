// Scripts and the log: DO, LOGTO, LOGOFF and REMARK.
//
// Principles of operation. A script is a text file of command lines, run one
// line at a time through the same dispatcher as the prompt, each shown first
// on a line of its own. While a script runs (`scriptRunning`), nothing is
// logged, HELP * does not pause and ctrl-break ends the program. The log copies
// the command lines typed at the prompt (the dispatcher writes them).
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// Runs the script `name` (opened as given: at start-up the name keeps its
// case). Returns 0 when it cannot be opened (after "   Unable to open file:
// %s\n"), else 1. Every line, at most 189 characters (a longer one is taken in
// pieces), is shown as "\n%s\n" and then dispatched. Polls for ctrl-break
// before each line. At most 16 scripts run at once; a DO nested deeper is
// refused with the same message as a file that cannot be opened.
int16_t RunScript(Zav& zav, const char* name);

// DO script_name.
int16_t DoCommand(Zav& zav);
// LOGTO file_name: starts (or moves) the log. A file that cannot be opened
// leaves the log as it was; a new log replaces and closes the previous one.
int16_t LogtoCommand(Zav& zav);
// LOGOFF: closes the log, if any; logging is off. Returns 1.
int16_t LogoffCommand(Zav& zav);
// REMARK ...: does nothing. Returns 1.
int16_t RemarkCommand(Zav& zav);

}  // namespace zav
