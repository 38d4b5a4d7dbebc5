// One row of the command table.
#pragma once

#include <cstdint>

namespace zav {

struct Zav;
using CommandHandler = int16_t (*)(Zav&);

// The dispatcher's checks (the first five) and what the shell does around
// the command, as properties of its row: nothing refers to a row by its place
// in the table, so a row moved or added changes no other command.
enum CommandFlags : uint16_t {
  NEEDS_PORT = 0x01,        // a COM port must be open
  NEEDS_DTR = 0x02,         // DTR of the open port must be on (unless overridden)
  NEEDS_TARGET = 0x04,      // wake, identify and read the part before the handler
  IN_COMMAND_MODE = 0x08,   // allowed at the "zav>" prompt
  IN_TERMINAL_MODE = 0x10,  // allowed at the terminal-mode prompt
  // The target is prepared without the register read, so that the command
  // works on a locked part (whose register read is refused).
  SKIPS_REGISTER_READ = 0x20,
  // The arguments are a secret: masked ("********") where the line is written
  // to the log or echoed from a script.
  SECRET_ARGUMENTS = 0x40,
  NOT_LOGGED = 0x80,         // the line is never written to the log
  HIDDEN_FROM_HELP = 0x100,  // left out of the HELP listing, HELP name and HELP *
  // The handler performs the EXIT steps; the main loop runs the first such
  // row at the end of input and on ctrl-break in a script.
  ENDS_PROGRAM = 0x200,
  ANSWERS_QUESTION_MARK = 0x400,  // a "?" alone as the command word selects it
  // Needs the open port only as a setting (terminal mode's own commands,
  // OVERRIDE, WAIT): it neither sends nor receives, so it still runs while the
  // port's device has failed; ZAV must always lead out of terminal mode.
  USES_NO_LINE = 0x800,
};

struct CommandEntry {
  const char* name;  // full name, lower case
  int16_t minLetters;
  int16_t argRule;  // >= 0: exactly that many arguments; < 0: at most -argRule
  uint16_t flags;
  CommandHandler handler;
  const char* syntax;
  const char* help;  // 08h bytes force line breaks in HELP
};

}  // namespace zav
