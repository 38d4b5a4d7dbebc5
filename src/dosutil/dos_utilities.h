// CD, DIR, TYPE and DOS: looking after files without leaving the shell.
//
// Principles of operation. The four commands work in both modes and need no
// COM port; everything they show goes through ConsoleWrite, so in terminal
// mode it lands in the terminal window. They use the host's directory, file
// and child-program services; every one of those that can meet a device-level
// failure is followed by a look at criticalError, which is reported and
// cleared. DIR and TYPE pause while output runs when ctrl-S is typed (the
// next key goes on); TYPE stops at ctrl-C. With standard input not a terminal
// no key is ever waiting, so piped command lines never pause them.
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// CD [path]: with a path, changes to it ("  Path not found.\n" when that
// fails) and, when it holds a ":", makes the letter before it the current
// drive (which selects nothing on this host). Then shows "  %s" with the
// current directory, no newline. 1; 0 after "  Unable to change
// directory.\n" on a critical error.
int16_t CdCommand(Zav& zav);

// DIR [path or pattern]: lists the matching entries, five to a line of
// columns 15 wide after two blanks, "\" after a directory, then
// "\n   %d File(s)\n". A directory's name lists its entries; a name without
// ".", "*" or "?" that is no directory lists that name with every extension.
// 1; 0 after "  Unable to read directory.\n" or "\n  Error while reading
// directory.\n" on a critical error.
int16_t DirCommand(Zav& zav);

// TYPE file: shows the file as text (CR bytes dropped, 1Ah ends it), then
// "\n". 1; 0 when it cannot be opened ("   Unable to open file: %s\n") or
// its first read meets a critical error ("  Critical error occurred during
// read.\n").
int16_t TypeCommand(Zav& zav);

// DOS: offers to save captured data, clears the screen, prints "Type EXIT to
// return to ZV.\n", runs the command shell (COMSPEC, else SHELL, else
// /bin/sh) and waits for it; then sets the port in use up again through COM,
// runs CLS, redraws the status line in terminal mode and prints "Welcome back
// to ZAV.\n". A shell that ended by itself counts as returned whatever its
// exit status (EXIT passes on the status of the last command typed in it).
// 1; 0 after "Unable to find COMSPEC.\n" (COMSPEC set but empty) or "error
// on spawn: %d\n" (the shell could not be run: the error number; or it was
// ended by a signal: 128 + the signal), and then the port is left alone.
int16_t DosCommand(Zav& zav);

}  // namespace zav
