/*
 * Fills the shared argument list zav.args so a command handler sees a step's words as if typed.
 * SetStepArguments copies each word into the list's store, points a token slot at it and rebuilds
 * rawLine as the words joined by single blanks. The range and key helpers first shape a
 * configuration value, then go through the tokenizer or SetStepArguments.
 */
#include "program/step_arguments.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "shell/arguments.h"

namespace zav {

void SetStepArguments(Zav& zav, std::initializer_list<const char*> words) {
  ArgumentList& args = zav.args;
  args.tokens.fill(nullptr);
  // Starting at -1 leaves count one less than the number of words placed.
  args.count = -1;
  std::string raw;
  size_t used = 0;
  for (const char* word : words) {
    // Words beyond the last slot are dropped and not counted.
    if (args.count + 1 >= ArgumentList::kSlots) break;
    ++args.count;
    const size_t length = std::strlen(word);
    // The word is still counted, but its token stays null and it is left out of rawLine.
    if (used + length + 1 > args.store.size()) continue;  // no room: an empty argument
    std::memcpy(&args.store[used], word, length + 1);
    args.tokens[static_cast<size_t>(args.count)] = &args.store[used];
    used += length + 1;
    if (!raw.empty()) raw.push_back(' ');
    raw.append(word, length);
  }
  // rawLine is cut to leave room for its terminating NUL.
  const size_t rawLength = std::min(raw.size(), args.rawLine.size() - 1);
  std::memcpy(args.rawLine.data(), raw.data(), rawLength);
  args.rawLine[rawLength] = '\0';
}

void SetRangeArguments(Zav& zav, const char* value) {
  std::string words = value;
  Tokenize(zav, words.data());
  ArgumentList& args = zav.args;
  // Every line is far shorter than the slots, but the last slot is never moved past.
  if (args.count < 0 || args.count + 1 >= ArgumentList::kSlots) return;
  // Moving from the top slot down keeps each token from being overwritten before it moves; "32k"
  // gives count 1, with arguments 0 and 1 both "32k".
  for (int i = args.count; i >= 0; --i) {
    args.tokens[static_cast<size_t>(i) + 1] = args.tokens[static_cast<size_t>(i)];
  }
  ++args.count;
}

void SetKeyArguments(Zav& zav, const char* value) {
  if (value[0] != '"' && value[0] != '\'') {
    SetStepArguments(zav, {"program", value});
    return;
  }
  // For 'abc' the closing quote gives length 3, so KEY gets "abc with only the leading double
  // quote; without a closing quote, the rest of the text is taken.
  const char* closing = std::strchr(value + 1, value[0]);
  const size_t length = closing ? static_cast<size_t>(closing - value - 1) : std::strlen(value + 1);
  std::string quoted(1, '"');
  quoted.append(value + 1, length);
  SetStepArguments(zav, {"program", quoted.c_str()});
}

}  // namespace zav
