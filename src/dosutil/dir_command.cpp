#include <cstring>
#include <string>

#include "dosutil/dos_utilities.h"
#include "serial/timer_keys.h"
#include "shell/console.h"

namespace zav {

namespace {

constexpr int kColumnWidth = 15;
constexpr int kEntriesPerLine = 5;

bool IsPattern(const std::string& argument) {
  return argument.find_first_of(".*?") != std::string::npos;
}

// A name that is neither a pattern nor found at all: a trailing separator or
// a drive alone can only mean a directory; anything else is taken as a file
// name without its extension, so "dir prog" finds "prog.hex".
bool TakeAsDirectory(const std::string& argument) {
  if (argument.empty()) return false;
  char last = argument.back();
  return last == '\\' || last == '/' || last == ':';
}

// Steps 1 to 4: the search for the argument, widened to a directory's
// entries or a file name's extensions when the argument is no pattern.
DirectoryListing Search(Zav& zav) {
  std::string argument = zav.args.count == 0 ? "*.*" : zav.args.Arg(1);
  DirectoryListing listing = zav.host.FindEntries(argument);
  if (IsPattern(argument)) return listing;
  // Only the first entry counts here (a find-first); a failure after it
  // belongs to no search of this command.
  if (listing.entries.empty() && listing.status.critical) return listing;
  bool directory =
      listing.entries.empty() ? TakeAsDirectory(argument) : listing.entries.front().isDirectory;
  return zav.host.FindEntries(argument + (directory ? "\\*.*" : ".*"));
}

void ShowEntry(Zav& zav, const DirectoryEntry& entry, int i) {
  if (i % kEntriesPerLine == 0) ConsoleWrite(zav, i == 0 ? "  " : "\n  ");
  ConsolePrintf(zav, "%s", entry.name.c_str());
  size_t width = entry.name.size();
  if (entry.isDirectory) {
    ConsoleWrite(zav, "\\");
    ++width;
  }
  // DOS names never filled a column; a longer name of this host's still
  // keeps one blank before the next, or the two would read as one.
  do {
    ConsoleWrite(zav, " ");
  } while (++width < kColumnWidth);
}

}  // namespace

int16_t DirCommand(Zav& zav) {
  DirectoryListing listing = Search(zav);
  const size_t found = listing.entries.size();
  // A failure before the first entry is the first search's own.
  if (found == 0 && listing.status.critical) zav.shell.criticalError = 1;
  if (zav.shell.criticalError == 1) {
    ConsoleWrite(zav, "  Unable to read directory.\n");
    zav.shell.criticalError = 0;
    return 0;
  }
  int files = 0;
  for (size_t i = 0; i < found; ++i) {
    ShowEntry(zav, listing.entries[i], static_cast<int>(i));
    ++files;
    // The search after the last entry is the one that met the failure.
    if (i + 1 == found && listing.status.critical) zav.shell.criticalError = 1;
    if (zav.shell.criticalError == 1) {
      ConsoleWrite(zav, "\n  Error while reading directory.\n");
      zav.shell.criticalError = 0;
      return 0;
    }
    if (PeekCtrlS(zav)) ReadKey(zav);
  }
  ConsolePrintf(zav, "\n   %d File(s)\n", files);
  return 1;
}

}  // namespace zav
