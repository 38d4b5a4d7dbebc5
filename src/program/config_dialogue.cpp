#include "program/config_dialogue.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "shell/arguments.h"
#include "shell/console.h"
#include "target/memory_map.h"

namespace zav {

namespace {

// Whether the answer, once saved, passes the file's check of a range line:
// there only a blank may follow the first size word, while the tokenizer also
// parts words at commas and tabs. A file PROGRAM wrote but then refuses could
// not even be edited, since faulty lines stop PROGRAM before the dialogue.
bool ReadsBackAsRange(const std::string& answer) {
  const size_t start = answer.find_first_not_of(" \t");
  return start != std::string::npos && RangeSizeWord(answer.c_str() + start) >= 0;
}

bool RangeAnswerAccepted(Zav& zav, const std::string& answer) {
  std::string words = answer;
  Tokenize(zav, words.data());
  const uint16_t key = RangeKeyOf(zav.args, 0);  // the answer has no command word
  const bool readsBack = ReadsBackAsRange(answer);
  if (zav.target.partModel == 0) {
    if (readsBack && (key == RangeKeywords[0].digit || key == RangeKeywords[2].digit)) return true;
    ConsoleWrite(zav, "   Answer must be: 8K or 32K.\n");
    return false;
  }
  if (readsBack && FindRangeCombination(key) != nullptr) return true;
  ConsoleWrite(zav, "   Answer must be: 8K, 16K, 32K, 64K, 32K 64K, 64K 32K, 64K 64K, or 128K.\n");
  return false;
}

// Shows `prompt` and reads one answer: lower case, without its line end, at
// most kConfigValueLength characters. False at the end of input.
bool ReadAnswer(Zav& zav, const char* prompt, std::string& answer) {
  char line[kDialogueAnswerBuffer];
  if (!ReadAnswer(zav, prompt, line, sizeof line)) return false;
  answer.assign(line, std::strcspn(line, "\r\n"));
  for (char& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (answer.size() > kConfigValueLength) answer.resize(kConfigValueLength);
  return true;
}

// Asks for one item until an answer is accepted or Enter keeps its value.
bool AskItem(Zav& zav, ConfigItem& item) {
  char prompt[64];
  std::snprintf(prompt, sizeof prompt, "   %s (%s) = ", item.keyword, ShownValue(item).c_str());
  for (;;) {
    std::string answer;
    if (!ReadAnswer(zav, prompt, answer)) return false;
    if (answer.empty()) return true;
    if (AnswerAccepted(zav, item, answer)) {
      item.value = answer;
      return true;
    }
    ConsoleWrite(zav, "Incorrect response, Re-enter.\n");
  }
}

}  // namespace

bool AnswerAccepted(Zav& zav, const ConfigItem& item, std::string& answer) {
  switch (item.kind) {
    case CONFIG_RANGE:
      return RangeAnswerAccepted(zav, answer);
    case CONFIG_PARTITION:
      return LookupPartition(zav, answer.c_str()) >= 0;
    case CONFIG_LOCKING:
    case CONFIG_VERIFY:
    case CONFIG_ENCRYPTION:
      return NormaliseYesNo(answer) != 0;
    default:
      return true;
  }
}

bool RunConfigDialogue(Zav& zav, ConfigTable& table, size_t items) {
  ConsoleWrite(zav, "Configuration:  Press return for default value.\n");
  for (size_t i = 0; i < items && i < table.size(); ++i) {
    if (!AskItem(zav, table[i])) return false;
  }
  return true;
}

}  // namespace zav
