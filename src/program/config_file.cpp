#include "program/config_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <utility>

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
// Lines are judged lower-cased, as the command line is.
char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
std::string LowerCopy(const char* start, size_t length) {
  std::string text(start, length);
  for (char& c : text) c = Lower(c);
  return text;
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

// The bytes of a configuration file, fetched from the stream a block at a
// time: one library call per byte cost more than checking the file itself.
class ConfigFileBytes {
 public:
  explicit ConfigFileBytes(std::FILE* file) : file_(file) {}

  // The next byte (0-255), or EOF at the end of the file or on a read error.
  int Next() {
    if (next_ == end_ && !Refill()) return EOF;
    return static_cast<unsigned char>(*next_++);
  }

 private:
  bool Refill() {
    const size_t got = std::fread(block_.data(), 1, block_.size(), file_);
    next_ = block_.data();
    end_ = next_ + got;
    return got != 0;
  }

  std::FILE* file_;
  std::array<char, 4096> block_;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
};

// A piece of a line, with what its check needs noted while it is read.
struct ConfigPiece {
  std::array<char, kConfigLineBuffer> text;  // `length` bytes, then a NUL
  size_t length = 0;
  bool hasNul = false;  // a NUL among the bytes (a damaged line)
  bool blank = true;    // nothing but blanks, tabs and the newline
};

// A damaged line as it can be shown: from its first non-blank byte, at most a
// keyword long, with every byte that is no printable character as "?".
std::string ShownText(const ConfigPiece& piece) {
  const std::string_view text(piece.text.data(), piece.length);
  const size_t start = std::min(text.find_first_not_of(" \t"), text.size());
  std::string shown(text.substr(start, kConfigKeywordLength));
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
bool TakeConfigLine(Zav& zav, ConfigTable& table, const ConfigPiece& piece, int lineNumber) {
  if (piece.blank) return true;
  ConfigLine line;
  const int16_t parts = piece.hasNul ? 0 : SplitConfigLine(piece.text.data(), line);
  ConfigItem* item = parts == 0 ? nullptr : FindItem(table, line.keyword);
  if (item == nullptr) {
    const std::string shown = parts == 0 ? ShownText(piece) : line.keyword;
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
  item->value = std::move(line.value);
  return true;
}

// Reads the next piece of a line, as DOS text mode did (CR bytes dropped, at
// most kConfigLineBuffer-1 bytes, stopping after a newline), but keeping NUL
// bytes so that a damaged line is seen. A 1Ah byte ends the file: `endMark`
// is set and the piece ends there. False when nothing was read.
bool ReadConfigPiece(ConfigFileBytes& bytes, ConfigPiece& piece, bool& endMark) {
  char* out = piece.text.data();
  char* const full = out + kConfigLineBuffer - 1;
  piece.hasNul = false;
  piece.blank = true;
  while (out != full) {
    const int c = bytes.Next();
    if (c > ' ') {  // most bytes: one test instead of one for each kind below
      *out++ = static_cast<char>(c);
      piece.blank = false;
      continue;
    }
    if (c == EOF) break;
    if (c == 0x1A) {
      endMark = true;
      break;
    }
    if (c == '\r') continue;
    *out++ = static_cast<char>(c);
    if (c == '\n') break;
    if (c != ' ' && c != '\t') piece.blank = false;
    if (c == '\0') piece.hasNul = true;
  }
  *out = '\0';
  piece.length = static_cast<size_t>(out - piece.text.data());
  return piece.length != 0;
}

// Whether anything but blanks, line ends and further 1Ah bytes follows:
// lines that an early end-of-file mark would hide.
bool TextFollows(ConfigFileBytes& bytes) {
  for (int c; (c = bytes.Next()) != EOF;) {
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
  const char* p = line;
  while (IsBlankOrTab(Lower(*p))) ++p;
  const char* const keyword = p;
  while (IsKeywordChar(Lower(*p))) ++p;
  if (p == keyword) return 0;
  out.keyword =
      LowerCopy(keyword, std::min(static_cast<size_t>(p - keyword), kConfigKeywordLength));
  while (IsBlankOrTab(Lower(*p))) ++p;
  // Only what the value keeps is looked at: a long line costs no more.
  size_t kept = 0;
  while (kept < kConfigValueLength && p[kept] != '\0' && Lower(p[kept]) != '\n') ++kept;
  out.value = LowerCopy(p, kept);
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
  ConfigFileBytes bytes(file);
  ConfigPiece piece;
  bool allGood = true;
  bool endMark = false;
  bool lineEnded = true;  // the last piece ended its line
  int lineNumber = 0;
  while (!endMark && ReadConfigPiece(bytes, piece, endMark)) {
    if (!TakeConfigLine(zav, table, piece, ++lineNumber)) allGood = false;
    lineEnded = piece.text[piece.length - 1] == '\n';
  }
  if (endMark && TextFollows(bytes)) {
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
