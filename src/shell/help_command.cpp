#include "shell/help_command.h"

#include <cstring>
#include <string>
#include <vector>

#include "shell/console.h"
#include "shell/dispatcher.h"

namespace zav {

namespace {

constexpr int kColumns = 6;
constexpr size_t kNameWidth = 10;
constexpr int kWrapAfter = 55;
constexpr char kForcedBreak = '\x08';
constexpr int kPageLines = 14;

// Listing and entries read the rows up to the terminating one.
size_t RowCount(const Zav& zav) {
  size_t n = 0;
  while (n < zav.commandTable.size() && zav.commandTable[n].name[0] != '\0') ++n;
  return n;
}

bool Hidden(const CommandEntry& row) {
  return (row.flags & HIDDEN_FROM_HELP) != 0;
}

// Up-cases the first `letters` characters of `text` that are lower-case letters.
void CapitaliseRequired(char* text, int letters) {
  for (int i = 0; i < letters && text[i] != '\0'; ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  }
}

void ShowListingName(Zav& zav, const CommandEntry& row) {
  char cell[64];
  std::snprintf(cell, sizeof cell, "%s ", row.name);
  CapitaliseRequired(cell, row.minLetters);
  ConsoleWrite(zav, cell);
  for (size_t n = std::strlen(row.name); n < kNameWidth; ++n) ConsoleWrite(zav, " ");
}

// Nine lines of six columns; the names run down the columns.
void ShowListing(Zav& zav) {
  std::vector<const CommandEntry*> shown;
  for (size_t i = 0; i < RowCount(zav); ++i) {
    if (!Hidden(zav.commandTable[i])) shown.push_back(&zav.commandTable[i]);
  }
  ConsoleWrite(zav, "   Available commands:");
  size_t lines = (shown.size() + kColumns - 1) / kColumns;
  for (size_t line = 0; line < lines; ++line) {
    ConsoleWrite(zav, "\n      ");
    for (size_t column = 0; column < kColumns; ++column) {
      size_t index = line + column * lines;
      if (index < shown.size()) ShowListingName(zav, *shown[index]);
    }
  }
  ConsoleWrite(zav, "\n   Use \"HELP command-name\" or \"HELP *\" for more information.");
  ConsoleWrite(zav, "\n   Only the CAPITAL letters of each command are required.");
}

// The paragraph with a newline and ten blanks inserted at each break. The
// character at the break (a blank or the 08h byte) starts the next line.
std::string WrapParagraph(const char* help, int16_t& breaks) {
  std::string text;
  int onLine = 0;
  for (const char* p = help; *p != '\0'; ++p) {
    text += *p;
    char next = p[1];
    bool breakHere = next == kForcedBreak;
    if (!breakHere) breakHere = ++onLine > kWrapAfter && next == ' ';
    if (breakHere) {
      text += "\n          ";
      onLine = 0;
      ++breaks;
    }
  }
  return text;
}

void ShowNamedEntry(Zav& zav) {
  // The lookup tokenizes the word again, overwriting the store it lives in.
  char word[ArgumentList::kStoreBytes];
  std::snprintf(word, sizeof word, "%s", zav.args.Arg(1));
  int16_t position = LookupCommand(zav, word);
  if (position < 0 || Hidden(zav.commandTable[static_cast<size_t>(position)])) {
    ConsolePrintf(zav, "   No such command as: %s", zav.args.Arg(0));
    return;
  }
  ShowCommandEntry(zav, zav.commandTable[static_cast<size_t>(position)]);
}

// Reads the pause key; true when it asks to stop.
bool PauseAsksToQuit(Zav& zav) {
  ConsoleWrite(zav, "Enter Q to quit help, anything else for next page");
  uint8_t key = zav.host.ReadKey();
  if (key == 0) zav.host.ReadKey();  // an extended key: its scan code belongs to it
  return key == 'Q' || key == 'q';
}

void ShowAllEntries(Zav& zav) {
  int pageLines = 0;
  for (size_t i = 0; i < RowCount(zav); ++i) {
    if (Hidden(zav.commandTable[i])) continue;
    pageLines += ShowCommandEntry(zav, zav.commandTable[i]);
    ConsoleWrite(zav, "\n");
    if (zav.shell.scriptRunning != 0 || pageLines <= kPageLines) continue;
    pageLines = 0;
    if (PauseAsksToQuit(zav)) return;
    ConsoleWrite(zav, "\n\n");
  }
}

}  // namespace

int16_t ShowCommandEntry(Zav& zav, const CommandEntry& row) {
  char nameLine[96];
  std::snprintf(nameLine, sizeof nameLine, "     name: %s\n", row.name);
  CapitaliseRequired(nameLine + std::strlen("     name: "), row.minLetters);
  ConsoleWrite(zav, nameLine);
  ConsolePrintf(zav, "    usage: %s %s\n function: ", row.name, row.syntax);
  int16_t breaks = 0;
  std::string paragraph = WrapParagraph(row.help, breaks);
  paragraph += '\n';
  ConsoleWrite(zav, paragraph.c_str());
  return static_cast<int16_t>(3 + breaks);
}

int16_t HelpCommand(Zav& zav) {
  if (zav.args.count == 0) {
    ShowListing(zav);
  } else if (std::strcmp(zav.args.Arg(1), "*") == 0) {
    ShowAllEntries(zav);
  } else {
    ShowNamedEntry(zav);
  }
  return 1;
}

}  // namespace zav
