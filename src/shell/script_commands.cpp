#include "shell/script_commands.h"

#include <string>

#include "platform/file_access.h"
#include "shell/console.h"
#include "shell/dispatcher.h"
#include "shell/secret_mask.h"

namespace zav {

int16_t RunScript(Zav& zav, const char* name) {
  UniqueFile script = OpenFileChecked(zav, name, "r");
  if (!script) return 0;
  zav.shell.scriptRunning = 1;
  char line[kMaxLineLength + 11];
  for (;;) {
    // Ctrl-break is noticed at every file read, as it was during a script.
    zav.host.CheckBreak();
    if (!ReadTextLine(script.get(), line, kMaxLineLength + 1)) break;
    ConsolePrintf(zav, "\n%s\n", LineSafeToShow(zav, line).c_str());
    DispatchLine(zav, line);
  }
  zav.shell.scriptRunning = 0;
  return 1;
}

int16_t DoCommand(Zav& zav) {
  // The dispatched lines reuse the argument store the name lives in.
  std::string name = zav.args.Arg(1);
  return RunScript(zav, name.c_str());
}

int16_t LogtoCommand(Zav& zav) {
  UniqueFile log = OpenFileChecked(zav, zav.args.Arg(1), "w+t");
  if (!log) return 0;
  zav.shell.logStream.swap(log);  // the previous log, if any, closes here
  zav.shell.logging = 1;
  return 1;
}

int16_t LogoffCommand(Zav& zav) {
  zav.shell.logStream.reset();
  zav.shell.logging = 0;
  return 1;
}

int16_t RemarkCommand(Zav&) {
  return 1;
}

}  // namespace zav
