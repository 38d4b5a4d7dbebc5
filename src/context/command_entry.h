// One row of the command table.
#pragma once

#include <cstdint>

namespace zav {

struct Zav;
using CommandHandler = int16_t (*)(Zav&);

enum CommandFlags : uint16_t {
  NEEDS_PORT = 0x01,        // a COM port must be open
  NEEDS_DTR = 0x02,         // DTR of the open port must be on (unless overridden)
  NEEDS_TARGET = 0x04,      // wake, identify and read the part before the handler
  IN_COMMAND_MODE = 0x08,   // allowed at the "zav>" prompt
  IN_TERMINAL_MODE = 0x10,  // allowed at the terminal-mode prompt
  // The target is prepared without the register read, so that the command
  // works on a locked part (whose register read is refused).
  SKIPS_REGISTER_READ = 0x20,
};

struct CommandEntry {
  const char* name;  // full name, lower case
  int16_t code;
  int16_t minLetters;
  int16_t argRule;  // >= 0: exactly that many arguments; < 0: at most -argRule
  uint16_t flags;
  CommandHandler handler;
  const char* syntax;
  const char* help;  // 08h bytes force line breaks in HELP
};

// Table positions the shell refers to.
enum CommandPosition : int16_t {
  POS_DO = 8,
  POS_EXIT = 14,
  POS_HELP = 18,
  POS_KEY = 20,
  POS_LOCK = 23,
  POS_LOGOFF = 24,
  POS_MODEM = 27,
  POS_OUT1 = 28,
  POS_PUT_PORT = 34,
  POS_QUIT = 35,
  POS_UNLOCK = 48,
};

}  // namespace zav
