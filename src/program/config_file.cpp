#include "program/config_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/file_access.h"
#include "shell/arguments.h"
#include "shell/console.h"

namespace zav {

namespace {

bool IsBlankOrTab(char c) {
  return c == ' ' || c == '\t';
}
bool IsKeywordChar(char c) {
  return c >= 0x21 && c <= 0x7E;
}

// The first item whose keyword `keyword` abbreviates, or nullptr.
ConfigItem* FindItem(ConfigTable& table, const std::string& keyword) {
  for (ConfigItem& item : table) {
    if (MatchAbbreviation(keyword.c_str(), item.keyword, item.minLetters)) return &item;
  }
  return nullptr;
}

// The range check of a file line: only the first word is judged here.
bool RangeValueOk(Zav& zav, const std::string& value, int lineNumber) {
  const int16_t word = RangeSizeWord(value.c_str());
  if (word < 0) {
    ConsolePrintf(zav, "   Line %2d. Range command needs a valid size.\n", lineNumber);
    return false;
  }
  if (zav.target.partModel == 0 && word != 0 && word != 2) {  // 8k or 32k
    ConsolePrintf(zav, "   Line %2d. Range command needs 8K or 32K.\n", lineNumber);
    return false;
  }
  return true;
}

// Checks `value` for `item`; on success it holds what the item stores.
bool ValueOk(Zav& zav, const ConfigItem& item, std::string& value, int lineNumber) {
  switch (item.kind) {
    case CONFIG_RANGE:
      return RangeValueOk(zav, value, lineNumber);
    case CONFIG_PARTITION:
      if (ParseNumber(zav, value.c_str()).ok) return true;
      ConsolePrintf(zav, "\n   Line %2d. <%s> command needs a NUMBER.\n", lineNumber, item.keyword);
      return false;
    case CONFIG_LOCKING:
    case CONFIG_VERIFY:
    case CONFIG_ENCRYPTION:
      if (NormaliseYesNo(value) != 0) return true;
      ConsolePrintf(zav, "   Line %2d. <%s> command needs a YES or NO.\n", lineNumber,
                    item.keyword);
      return false;
    default:  // the key: KEY judges it when the sequence runs
      return true;
  }
}

bool IsBlankLine(const std::string& text) {
  return text.find_first_not_of(" \t\n") == std::string::npos;
}

// A damaged line as it can be shown: from its first non-blank byte, at most a
// keyword long, with every byte that is no printable character as "?".
std::string ShownText(const std::string& text) {
  const size_t start = std::min(text.find_first_not_of(" \t"), text.size());
  std::string shown = text.substr(start, kConfigKeywordLength);
  if (!shown.empty() && shown.back() == '\n') shown.pop_back();
  for (char& c : shown) {
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return shown;
}

// Checks one line and stores its value. False when the line is faulty (it
// has been reported); a blank line passes. A line that holds more than blanks
// but no keyword (a damaged "locking yes", say) is faulty: skipping it would
// drop a setting without a word.
bool TakeConfigLine(Zav& zav, ConfigTable& table, const std::string& text, int lineNumber) {
  if (IsBlankLine(text)) return true;
  ConfigLine line;
  const bool hasNul = text.find('\0') != std::string::npos;
  const int16_t parts = hasNul ? 0 : SplitConfigLine(text.c_str(), line);
  ConfigItem* item = parts == 0 ? nullptr : FindItem(table, line.keyword);
  if (item == nullptr) {
    const std::string shown = parts == 0 ? ShownText(text) : line.keyword;
    ConsolePrintf(zav, "   Line %2d. Invalid Command: <%s>\n", lineNumber, shown.c_str());
    return false;
  }
  const bool encryptionItem = item->kind == CONFIG_ENCRYPTION || item->kind == CONFIG_KEY;
  if (zav.target.partModel != 0 && encryptionItem) {
    ConsolePrintf(zav, "   Line %2d. Command <%s> not available with Target Part\n", lineNumber,
                  line.keyword.c_str());
    return false;
  }
  if (parts == 1) {
    ConsolePrintf(zav, "   Line %2d. Command <%s> needs an argument.\n", lineNumber,
                  line.keyword.c_str());
    return false;
  }
  if (!ValueOk(zav, *item, line.value, lineNumber)) return false;
  item->value = line.value;
  return true;
}

// Reads the next piece of a line, as DOS text mode did (CR bytes dropped, at
// most kConfigLineBuffer-1 bytes, stopping after a newline), but keeping NUL
// bytes so that a damaged line is seen. A 1Ah byte ends the file: `endMark`
// is set and the piece ends there. False when nothing was read.
bool ReadConfigPiece(std::FILE* file, std::string& piece, bool& endMark) {
  piece.clear();
  while (piece.size() + 1 < kConfigLineBuffer) {
    const int c = std::fgetc(file);
    if (c == EOF) break;
    if (c == 0x1A) {
      endMark = true;
      break;
    }
    if (c == '\r') continue;
    piece += static_cast<char>(c);
    if (c == '\n') break;
  }
  return !piece.empty();
}

// Whether anything but blanks, line ends and further 1Ah bytes follows in
// `file`: lines that an early end-of-file mark would hide.
bool TextFollows(std::FILE* file) {
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != 0x1A) return true;
  }
  return false;
}

bool WriteItems(std::FILE* file, const ConfigTable& table, size_t items) {
  for (size_t i = 0; i < items && i < table.size(); ++i) {
    if (std::fprintf(file, "%s %s\n", table[i].keyword, table[i].value.c_str()) < 0) return false;
  }
  return std::fflush(file) == 0 && !std::ferror(file);
}

}  // namespace

int16_t SplitConfigLine(const char* line, ConfigLine& out) {
  std::string text = line;
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t p = 0;
  while (p < text.size() && IsBlankOrTab(text[p])) ++p;
  const size_t keywordStart = p;
  while (p < text.size() && IsKeywordChar(text[p])) ++p;
  if (p == keywordStart) return 0;
  out.keyword = text.substr(keywordStart, std::min(p - keywordStart, kConfigKeywordLength));
  while (p < text.size() && IsBlankOrTab(text[p])) ++p;
  const size_t lineEnd = text.find('\n', p);
  out.value = text.substr(p, std::min(lineEnd, text.size()) - p);
  if (out.value.size() > kConfigValueLength) out.value.resize(kConfigValueLength);
  return out.value.empty() ? 1 : 2;
}

std::string ConfigFileName(const std::string& hexName) {
  // Only the file's own name is cut: a "." in a folder name ("../boards/x.hex")
  // must not make every such file share one configuration.
  const size_t slash = hexName.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = hexName.find('.', nameStart);
  return hexName.substr(0, dot) + ".cfg";
}

bool ReadConfigFile(Zav& zav, std::FILE* file, const char* name, ConfigTable& table) {
  std::string piece;
  bool allGood = true;
  bool endMark = false;
  bool lineEnded = true;  // the last piece ended its line
  int lineNumber = 0;
  while (!endMark && ReadConfigPiece(file, piece, endMark)) {
    if (!TakeConfigLine(zav, table, piece, ++lineNumber)) allGood = false;
    lineEnded = piece.back() == '\n';
  }
  if (endMark && TextFollows(file)) {
    const int markLine = lineEnded ? lineNumber + 1 : lineNumber;
    ConsolePrintf(zav, "   Line %2d. End-of-file mark (1Ah) with lines after it.\n", markLine);
    allGood = false;
  }
  if (std::ferror(file)) {
    ConsolePrintf(zav, "   Unable to read file: %s\n", name);
    return false;
  }
  return allGood;
}

bool WriteConfigFile(Zav& zav, const std::string& name, const ConfigTable& table, size_t items) {
  // Written beside the real file (found without regard to case) and renamed
  // over it only when complete.
  const std::string path = ResolvePathIgnoringCase(name);
  const std::string temporary = path + ".zav-new";
  FileOpenStatus status;
  std::FILE* file = zav.host.OpenFile(temporary, "w", status);
  bool written = file != nullptr && WriteItems(file, table, items);
  if (file != nullptr && std::fclose(file) != 0) written = false;
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  if (file != nullptr) std::remove(temporary.c_str());
  ConsolePrintf(zav, "   Unable to write to file: %s\n", name.c_str());
  return false;
}

}  // namespace zav
