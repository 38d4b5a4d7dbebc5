/*
 * Matches a typed word against a command name by their shared prefix.
 */
#include "shell/arguments.h"

namespace zav {

namespace {

// How many leading characters `candidate` and `name` share.
int CommonPrefix(const char* candidate, const char* name) {
  int n = 0;
  while (candidate[n] != '\0' && candidate[n] == name[n]) ++n;
  return n;
}

}  // namespace

int16_t MatchAbbreviation(const char* candidate, const char* name, int minimum) {
  int n = CommonPrefix(candidate, name);
  // Example with minimum 2 against "com": "co" gives n=2 ending at the terminator, so 1; "cox"
  // stops at 'x', so 0.
  return (n >= minimum && candidate[n] == '\0') ? 1 : 0;
}

int16_t MatchAbbreviationToBlank(const char* candidate, const char* name, int minimum) {
  int n = CommonPrefix(candidate, name);
  return (n >= minimum && (candidate[n] == '\0' || candidate[n] == ' ')) ? 1 : 0;
}

}  // namespace zav
