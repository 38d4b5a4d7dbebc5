// Finding a command by its (abbreviated) word and running it.
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// Fills zav.firstLetterIndex from zav.commandTable.
void BuildFirstLetterIndex(Zav& zav);

// Tokenizes `line` and returns the table position of its command word, or -1
// (after "   Unknown Command - Try Again" unless the line held no token).
int16_t LookupCommand(Zav& zav, char* line);

// Lower-cases `line` in place, looks it up, checks arguments, mode, port and
// DTR, prepares the target where needed, writes the PES bit, logs the line
// and runs the handler. Returns 1 for an empty or unknown line, 0 when refused,
// else the handler's result.
int16_t DispatchLine(Zav& zav, char* line);

}  // namespace zav
