// EXIT and QUIT, and the placeholder for commands this version lacks.
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// EXIT / QUIT: gives the COM port back, offers to save captured data (the
// terminal hooks' SaveCaptureIfOn), closes the log, ends terminal mode's
// screen line and ends the program by throwing ProgramExit{1}.
[[noreturn]] int16_t ExitCommand(Zav& zav);

// For a command found in the table whose handler is not in this version:
// prints "   %s is not available in this version." with the command's name in
// capitals and returns 0.
int16_t NotBuiltCommand(Zav& zav);

}  // namespace zav
