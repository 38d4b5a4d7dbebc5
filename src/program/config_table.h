// The configuration of a PROGRAM run: six items, each a keyword and a value.
//
// Principles of operation. A fresh table is made from the built-in template
// at the start of every PROGRAM command, with every value empty; the
// configuration file and the dialogue fill values in, and the defaults fill
// whatever is still empty. Model-0 parts use all six items; the other models
// have no encryption, so only the first four are in use there.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zav {

enum ConfigKind : int16_t {
  CONFIG_RANGE = 0,
  CONFIG_PARTITION = 1,
  CONFIG_LOCKING = 2,
  CONFIG_VERIFY = 3,
  CONFIG_ENCRYPTION = 4,
  CONFIG_KEY = 5,
};

// The longest value an item keeps.
inline constexpr size_t kConfigValueLength = 18;

struct ConfigItem {
  int16_t kind;              // one of ConfigKind
  const char* keyword;       // full keyword, as written to the file and asked
  int16_t minLetters;        // shortest abbreviation a file line may use
  const char* defaultValue;  // built-in default
  std::string value;         // value in force (at most kConfigValueLength); empty: not set
};

using ConfigTable = std::array<ConfigItem, 6>;

// A fresh copy of the template, every value empty.
ConfigTable MakeConfigTable();

// How many items (from the first) a part of `partModel` uses: 6 on model 0, else 4.
size_t ItemsInUse(int16_t partModel);

// The item's value as it may be shown on screen: an encryption key is a
// secret and shows as "********"; RANDOM (any abbreviation) names no key and
// shows as it is, as do the values of the other items.
std::string ShownValue(const ConfigItem& item);

// Gives every item whose value is empty its default.
void ApplyDefaults(ConfigTable& table);

// `text` lower-cased; a prefix (at least one letter) of "yes" becomes "yes"
// and gives 1, of "no" becomes "no" and gives 2; anything else is left lower-
// cased and gives 0.
int16_t NormaliseYesNo(std::string& text);

// The index (0-4) of the first size word 8k, 16k, 32k, 64k or 128k that
// begins `value`, followed by a blank or the end; -1 when none does.
int16_t RangeSizeWord(const char* value);

}  // namespace zav
