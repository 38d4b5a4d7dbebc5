#include "shell/console.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "shell/progress_meter.h"

namespace zav {

namespace {

// Where the row stands after `text`, written from `column` on.
uint16_t ColumnAfter(uint16_t column, const char* text) {
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\n' || *c == '\r') {
      column = 0;
    } else if (*c == '\t') {
      column = static_cast<uint16_t>((column / 8 + 1) * 8);
    } else if (column < UINT16_MAX) {
      ++column;
    }
  }
  return column;
}

}  // namespace

void ConsoleWrite(Zav& zav, const char* text) {
  EraseProgress(zav);
  if (zav.shell.terminalMode == 1 && zav.terminalHooks) {
    zav.terminalHooks->WriteConsoleText(zav, text);
    return;
  }
  zav.host.WriteStdout(text);
  zav.shell.consoleColumn = ColumnAfter(zav.shell.consoleColumn, text);
}

void ConsolePrintf(Zav& zav, const char* format, ...) {
  char small[256];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int needed = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (needed < 0) {
    va_end(again);
    return;
  }
  if (static_cast<size_t>(needed) < sizeof small) {
    va_end(again);
    ConsoleWrite(zav, small);
    return;
  }
  // Longer than the usual message: format once more into a buffer that fits.
  std::string large(static_cast<size_t>(needed) + 1, '\0');
  std::vsnprintf(large.data(), large.size(), format, again);
  va_end(again);
  ConsoleWrite(zav, large.c_str());
}

UniqueFile OpenFileChecked(Zav& zav, const char* name, const char* mode) {
  FileOpenStatus status;
  UniqueFile file(zav.host.OpenFile(name, mode, status));
  if (status.critical) zav.shell.criticalError = 1;
  if (!file || zav.shell.criticalError == 1) {
    ConsolePrintf(zav, "   Unable to open file: %s\n", name);
    zav.shell.criticalError = 0;
    return nullptr;  // a stream that did open is closed here
  }
  return file;
}

bool ReadAnswer(Zav& zav, const char* prompt, char* answer, size_t capacity) {
  // In terminal mode the answer is typed into the window, where its echo
  // stays: a line editor drawing on the terminal would be painted over by
  // the window's next update.
  if (zav.shell.terminalMode == 1 && zav.terminalHooks) {
    ConsoleWrite(zav, prompt);
    const bool read = zav.terminalHooks->ReadWindowLine(zav, answer, capacity);
    ConsoleWrite(zav, "\n");
    return read;
  }
  if (!zav.host.ReadLine(prompt, answer, capacity, LineUse::kAnswer)) return false;
  zav.shell.consoleColumn = 0;
  std::vector<char> rest(capacity);
  bool complete = std::strchr(answer, '\n') != nullptr;
  while (!complete && zav.host.ReadLine("", rest.data(), capacity, LineUse::kAnswer)) {
    complete = std::strchr(rest.data(), '\n') != nullptr;
  }
  return true;
}

}  // namespace zav
