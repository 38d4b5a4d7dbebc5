#include "shell/dispatcher.h"

#include <cstring>
#include <string>

#include "shell/arguments.h"
#include "shell/console.h"
#include "shell/secret_mask.h"

namespace zav {

namespace {

bool IsLowerLetter(char c) {
  return c >= 'a' && c <= 'z';
}

void LowerCaseInPlace(char* line) {
  for (char* p = line; *p != '\0'; ++p) {
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  }
}

bool ArgumentCountFits(int16_t count, int16_t argRule) {
  return argRule >= 0 ? count == argRule : count <= -argRule;
}

bool CheckArgumentCount(Zav& zav, const CommandEntry& row) {
  if (ArgumentCountFits(zav.args.count, row.argRule)) return true;
  ConsoleWrite(zav, "   Incorrect number of arguments given.\n");
  ConsolePrintf(zav, "   form: %s %s", row.name, row.syntax);
  return false;
}

bool CheckMode(Zav& zav, const CommandEntry& row) {
  if (zav.shell.terminalMode == 1 && !(row.flags & IN_TERMINAL_MODE)) {
    ConsoleWrite(zav, "   Can only execute this command in ZAV mode.");
    return false;
  }
  if (zav.shell.terminalMode == 0 && !(row.flags & IN_COMMAND_MODE)) {
    ConsoleWrite(zav, "   Can only execute this command in TERMINAL mode.");
    return false;
  }
  return true;
}

bool CheckPort(Zav& zav, const CommandEntry& row) {
  if (!(row.flags & NEEDS_PORT)) return true;
  if (zav.port.number == 0) {
    ConsoleWrite(zav, "   A com port must be connected first.  Use COM command.");
    return false;
  }
  // A device that failed (unplugged, I/O error) would leave the command
  // waiting for answers that cannot come.
  if (zav.port.device && !(row.flags & USES_NO_LINE)) {
    std::string failure = zav.port.device->Failure();
    if (failure.empty()) return true;
    // The device may be back: an adapter plugged in again, a server up again.
    if (zav.seams.reopenFailedPort && zav.seams.reopenFailedPort(zav)) return true;
    ConsolePrintf(zav, "   Com %d device failed: %s  Use COM command.", zav.port.number,
                  failure.c_str());
    return false;
  }
  return true;
}

bool DeviceWorks(const Zav& zav) {
  return zav.port.device && zav.port.device->Failure().empty();
}

// A command that reported success while its device failed under it: the
// failure is said as well, so nothing passes for done that may not be.
void ReportFailureDuring(Zav& zav, bool workedBefore, int16_t result) {
  if (!workedBefore || result != 1 || !zav.port.device || DeviceWorks(zav)) return;
  ConsolePrintf(zav, "\n   Com %d device failed: %s", zav.port.number,
                zav.port.device->Failure().c_str());
}

bool CheckDtr(Zav& zav, const CommandEntry& row) {
  if (zav.shell.dtrOverride != 0 || !(row.flags & NEEDS_DTR)) return true;
  if (zav.port.number < zav.portSettings.size() && zav.portSettings[zav.port.number].dtr != 0) {
    return true;
  }
  ConsoleWrite(zav, "   DTR must be asserted first.  Use PGMODE command.");
  return false;
}

bool PrepareTarget(Zav& zav, const CommandEntry& row) {
  if (!(row.flags & NEEDS_TARGET) || !zav.targetHooks) return true;
  return zav.targetHooks->PrepareTarget(zav, row);
}

// Typed lines still end in their newline, so each is followed by an empty
// line in the log. The log is flushed at once so that nothing is lost when
// the program is ended abruptly.
void LogLine(Zav& zav, const char* line, const CommandEntry& row) {
  ShellState& shell = zav.shell;
  if (shell.logging != 1 || shell.scriptRunning != 0 || (row.flags & NOT_LOGGED)) return;
  if (!shell.logStream) return;
  std::string shown =
      (row.flags & SECRET_ARGUMENTS) ? MaskAfterCommandWord(line) : std::string(line);
  bool written = std::fprintf(shell.logStream.get(), "%s\n", shown.c_str()) >= 0;
  if (std::fflush(shell.logStream.get()) != 0) written = false;
  if (!written) {
    // A log that can no longer be written (disk full, device gone) is closed
    // rather than silently losing the lines that follow.
    shell.logStream.reset();
    shell.logging = 0;
    ConsoleWrite(zav, "   Unable to write to the log file; logging is off.\n");
  }
}

}  // namespace

int16_t FindFlaggedRow(const Zav& zav, uint16_t flag) {
  for (size_t i = 0; i < zav.commandTable.size(); ++i) {
    const CommandEntry& row = zav.commandTable[i];
    if (row.name[0] == '\0') break;  // the terminating row
    if (row.flags & flag) return static_cast<int16_t>(i);
  }
  return -1;
}

void BuildFirstLetterIndex(Zav& zav) {
  zav.firstLetterIndex.fill(-1);
  char previous = '\0';
  for (size_t i = 0; i < zav.commandTable.size(); ++i) {
    char first = zav.commandTable[i].name[0];
    if (first == '\0') break;  // the terminating row
    if (IsLowerLetter(first) && (i == 0 || first != previous)) {
      zav.firstLetterIndex[static_cast<size_t>(first - 'a')] = static_cast<int16_t>(i);
    }
    previous = first;
  }
}

int16_t FindCommandQuietly(const Zav& zav, const char* word) {
  if (std::strcmp(word, "?") == 0) return FindFlaggedRow(zav, ANSWERS_QUESTION_MARK);
  char first = word[0];
  if (!IsLowerLetter(first)) return -1;
  int16_t start = zav.firstLetterIndex[static_cast<size_t>(first - 'a')];
  if (start < 0) return -1;
  for (size_t i = static_cast<size_t>(start); i < zav.commandTable.size(); ++i) {
    const CommandEntry& row = zav.commandTable[i];
    if (row.name[0] != first) break;
    if (MatchAbbreviation(word, row.name, row.minLetters)) return static_cast<int16_t>(i);
  }
  return -1;
}

int16_t LookupCommand(Zav& zav, char* line) {
  Tokenize(zav, line);
  if (zav.args.count < 0) return -1;
  int16_t position = FindCommandQuietly(zav, zav.args.Arg(0));
  if (position < 0) ConsoleWrite(zav, "   Unknown Command - Try Again");
  return position;
}

int16_t DispatchLine(Zav& zav, char* line) {
  LowerCaseInPlace(line);
  int16_t position = LookupCommand(zav, line);
  if (position < 0) return 1;
  const CommandEntry& row = zav.commandTable[static_cast<size_t>(position)];
  if (!CheckArgumentCount(zav, row) || !CheckMode(zav, row) || !CheckPort(zav, row) ||
      !CheckDtr(zav, row)) {
    return 0;
  }
  if (!PrepareTarget(zav, row)) return 0;
  if (zav.targetHooks) zav.targetHooks->WritePesBeforeCommand(zav);
  LogLine(zav, line, row);
  if (!row.handler) return 0;
  const bool workedBefore = DeviceWorks(zav);
  const int16_t result = row.handler(zav);
  ReportFailureDuring(zav, workedBefore, result);
  return result;
}

}  // namespace zav
