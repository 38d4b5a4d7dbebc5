#include "shell/script_commands.h"

#include <string>

#include "platform/file_access.h"
#include "shell/console.h"
#include "shell/dispatcher.h"
#include "shell/secret_mask.h"

namespace zav {

namespace {

// A script that runs itself, directly or through others, would nest until
// the stack is gone. Deeper nesting is refused as the open of a file that
// cannot be opened (as when no file handle is left), and the scripts around
// it go on.
constexpr int16_t kMaxScriptsOpen = 16;

// Counts a script as open for as long as it runs, however it ends.
class OpenScript {
 public:
  explicit OpenScript(ShellState& shell) : shell_(shell) { ++shell_.scriptsOpen; }
  ~OpenScript() { --shell_.scriptsOpen; }
  OpenScript(const OpenScript&) = delete;
  OpenScript& operator=(const OpenScript&) = delete;

 private:
  ShellState& shell_;
};

}  // namespace

int16_t RunScript(Zav& zav, const char* name) {
  if (zav.shell.scriptsOpen >= kMaxScriptsOpen) {
    ConsolePrintf(zav, "   Unable to open file: %s\n", name);
    return 0;
  }
  UniqueFile script = OpenFileChecked(zav, name, "r");
  if (!script) return 0;
  OpenScript open(zav.shell);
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
