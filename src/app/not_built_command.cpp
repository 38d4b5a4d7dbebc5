#include <cctype>
#include <string>

#include "app/exit_command.h"
#include "shell/console.h"
#include "shell/dispatcher.h"

namespace zav {

int16_t NotBuiltCommand(Zav& zav) {
  // The dispatcher found the row from the command word; find it again.
  int16_t position = FindCommandQuietly(zav, zav.args.Arg(0));
  std::string name = "This command";
  if (position >= 0) {
    name = zav.commandTable[static_cast<size_t>(position)].name;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  ConsolePrintf(zav, "   %s is not available in this version.", name.c_str());
  return 0;
}

}  // namespace zav
