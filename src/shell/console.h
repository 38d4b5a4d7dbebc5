// The one path for text to the user, and the opening of user-named files.
#pragma once

#include <cstdio>

#include "context/zav.h"

namespace zav {

// Writes `text` unchanged (never as a format): to standard output in command
// mode, into the terminal window in terminal mode (where a waiting ctrl-S
// pauses output until the next key and a ctrl-C is sent to the target).
void ConsoleWrite(Zav& zav, const char* text);

// printf-style convenience: formats into a buffer of its own, then ConsoleWrite.
void ConsolePrintf(Zav& zav, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Opens a user-named file with a stdio mode. On failure (or after a critical
// error) prints "   Unable to open file: %s\n", clears criticalError and
// returns none.
UniqueFile OpenFileChecked(Zav& zav, const char* name, const char* mode);

// Shows `prompt` and reads one answer of a dialogue (not a command line: it
// stays out of the history) into `answer`, at most `capacity`-1 characters;
// the rest of a longer answer is read and dropped. In terminal mode the prompt
// and the line end go through ConsoleWrite into the window and the answer is
// typed in the window (TerminalHooks::ReadWindowLine; no line end stored, at
// most 'z' as a character). False at the end of input.
bool ReadAnswer(Zav& zav, const char* prompt, char* answer, size_t capacity);

}  // namespace zav
