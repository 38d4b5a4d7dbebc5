/*
 * Builds the six-item PROGRAM configuration table from a fixed template and provides small helpers
 * that work only on item values: filling defaults, masking a key for display, folding yes/no
 * answers and finding a leading range size word.
 */
#include "program/config_table.h"

#include <cctype>

#include "shell/arguments.h"
#include "target/memory_map.h"

namespace zav {

namespace {

// The range size words are the first five range keywords.
constexpr size_t kRangeSizeWords = 5;

}  // namespace

ConfigTable MakeConfigTable() {
  // Items follow ConfigKind order, so table[CONFIG_KEY] and similar lookups index correctly;
  // values start empty so ApplyDefaults can tell which are unset.
  return ConfigTable{{
      {CONFIG_RANGE, "range", 1, "32k", {}},
      {CONFIG_PARTITION, "partition", 1, "1000", {}},
      {CONFIG_LOCKING, "locking", 1, "no", {}},
      {CONFIG_VERIFY, "verify", 1, "yes", {}},
      {CONFIG_ENCRYPTION, "encryption", 1, "no", {}},
      {CONFIG_KEY, "key", 1, "random", {}},
  }};
}

std::string ShownValue(const ConfigItem& item) {
  // An empty key value is returned empty, so an unset key is not masked.
  if (item.kind != CONFIG_KEY || item.value.empty()) return item.value;
  if (MatchAbbreviation(item.value.c_str(), "random", 1)) return item.value;
  return "********";
}

size_t ItemsInUse(int16_t partModel) {
  return partModel == 0 ? 6 : 4;
}

void ApplyDefaults(ConfigTable& table) {
  for (ConfigItem& item : table) {
    if (item.value.empty()) item.value = item.defaultValue;
  }
}

int16_t NormaliseYesNo(std::string& text) {
  // The cast to unsigned char keeps bytes above 7Fh valid input for tolower.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (MatchAbbreviation(text.c_str(), "yes", 1)) {
    text = "yes";
    return 1;
  }
  if (MatchAbbreviation(text.c_str(), "no", 1)) {
    text = "no";
    return 2;
  }
  return 0;
}

int16_t RangeSizeWord(const char* value) {
  // Only the first five keywords are size words; any later ones are never matched here.
  for (size_t i = 0; i < kRangeSizeWords; ++i) {
    const RangeKeyword& word = RangeKeywords[i];
    if (MatchAbbreviationToBlank(value, word.word, word.minLetters)) {
      return static_cast<int16_t>(i);
    }
  }
  return -1;
}

}  // namespace zav
