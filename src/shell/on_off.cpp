/*
 * Turns a command's optional ON/OFF argument into a new state: 0 off, 1 on, 2 after printing an
 * error.
 */
#include <cstring>

#include "shell/arguments.h"
#include "shell/console.h"

namespace zav {

int16_t ParseOnOff(Zav& zav, int16_t currentState) {
  // With no argument the state toggles: 1 - currentState turns 0 into 1 and 1 into 0.
  if (zav.args.count == 0) return static_cast<int16_t>(1 - currentState);
  const char* option = zav.args.Arg(1);
  if (std::strcmp(option, "off") == 0 || std::strcmp(option, "of") == 0) return 0;
  if (std::strcmp(option, "on") == 0) return 1;
  ConsoleWrite(zav, "   Illegal option, use ON or OFF.\n");
  return 2;
}

}  // namespace zav
