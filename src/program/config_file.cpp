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

// Checks one line and stores its value. False when the line is faulty (it
// has been reported); a line without a keyword passes.
bool TakeConfigLine(Zav& zav, ConfigTable& table, const char* text, int lineNumber) {
  ConfigLine line;
  const int16_t parts = SplitConfigLine(text, line);
  if (parts == 0) return true;
  ConfigItem* item = FindItem(table, line.keyword);
  if (item == nullptr) {
    ConsolePrintf(zav, "   Line %2d. Invalid Command: <%s>\n", lineNumber, line.keyword.c_str());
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
  char line[kConfigLineBuffer];
  bool allGood = true;
  int lineNumber = 0;
  while (ReadTextLine(file, line, sizeof line)) {
    if (!TakeConfigLine(zav, table, line, ++lineNumber)) allGood = false;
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
