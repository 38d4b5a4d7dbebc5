// Finding a command by its (abbreviated) word and running it.
//
// Principles of operation. zav.commandTable lists every command once, rows
// with the same first letter next to each other, ended by a row whose name is
// empty. `firstLetterIndex` says where each letter's rows begin; a command word
// is tried against those rows in order and the first whose name it abbreviates
// (at least the row's minLetters long) wins. The dispatcher then refuses the
// command, with the shell's own messages, when its argument count, the mode,
// the port or the DTR line does not fit; prepares the target where the row
// asks for it; writes the PES bit; logs the line; and calls the handler.
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// Fills zav.firstLetterIndex from zav.commandTable.
void BuildFirstLetterIndex(Zav& zav);

// The position of the first row whose flags hold `flag`, or -1.
int16_t FindFlaggedRow(const Zav& zav, uint16_t flag);

// The table position selected by the command word `word` ("?" selects the
// row flagged ANSWERS_QUESTION_MARK), or -1. Prints nothing and leaves
// zav.args alone.
int16_t FindCommandQuietly(const Zav& zav, const char* word);

// Tokenizes `line` and returns the table position of its command word, or -1
// (after "   Unknown Command - Try Again" unless the line held no token).
// `line` must not point into zav.args.
int16_t LookupCommand(Zav& zav, char* line);

// Lower-cases `line` in place, looks it up, checks arguments, mode, port and
// DTR, prepares the target where needed, writes the PES bit, logs the line
// and runs the handler. Returns 1 for an empty or unknown line, 0 when refused,
// else the handler's result. `line` must not point into zav.args.
int16_t DispatchLine(Zav& zav, char* line);

}  // namespace zav
