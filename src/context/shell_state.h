// The shell's process-wide flags.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

namespace zav {

struct FileCloser {
  void operator()(std::FILE* file) const {
    if (file) std::fclose(file);
  }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

struct ShellState {
  int16_t terminalMode = 0;    // 1 while the shell is in terminal mode
  int16_t scriptRunning = 0;   // 1 while DO runs a script
  int16_t scriptsOpen = 0;     // scripts being run at once (a DO inside a script nests)
  int16_t logging = 0;         // 1 while command lines are copied to the log
  UniqueFile logStream;        // the open log file, or none
  int16_t dtrOverride = 0;     // 1 to skip the dispatcher's DTR check
  int16_t criticalError = 0;   // 1 after a device-level file error; readers clear it
  bool progressShown = false;  // a progress line stands on standard error (ProgressMeter)
  // Characters ConsoleWrite has put on standard output's current row since its
  // last line end; a line read from the user starts a fresh row.
  uint16_t consoleColumn = 0;
};

}  // namespace zav
