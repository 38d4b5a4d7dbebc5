#include "platform/dos_wildcard.h"

#include <cctype>

namespace zav {

namespace {

struct NameParts {
  std::string_view base;
  std::string_view extension;
};

NameParts SplitAtLastDot(std::string_view text) {
  size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) return {text, {}};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

bool SameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// One part against one part of the pattern, by backtracking over the last "*".
bool MatchesPart(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0;
  size_t starAt = std::string_view::npos, textAtStar = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || SameLetter(pattern[p], text[t]))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      textAtStar = t;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      t = ++textAtStar;
    } else {
      return false;
    }
  }
  // What is left of the pattern may only match nothing: stars, and question
  // marks standing for the blanks at the end of the part.
  for (; p < pattern.size(); ++p) {
    if (pattern[p] != '*' && pattern[p] != '?') return false;
  }
  return true;
}

bool AllWildcards(std::string_view part) {
  if (part.empty()) return false;
  for (char c : part) {
    if (c != '*' && c != '?') return false;
  }
  return true;
}

}  // namespace

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  if (name == "." || name == "..") {
    if (pattern == "." || pattern == "..") return pattern == name;
    NameParts wanted = SplitAtLastDot(pattern);
    return AllWildcards(wanted.base) &&
           (wanted.extension.empty() || AllWildcards(wanted.extension));
  }
  NameParts wanted = SplitAtLastDot(pattern);
  NameParts given = SplitAtLastDot(name);
  return MatchesPart(wanted.base, given.base) && MatchesPart(wanted.extension, given.extension);
}

}  // namespace zav
