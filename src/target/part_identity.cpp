#include "target/part_identity.h"

#include <cstddef>

namespace zav {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Scans `text` from `position` for `word` with a running match count: a
// mismatching character resets the count and is not tried again as the
// word's first character (so "QQZ830" does not hold "QZ830"). Returns the
// position of the word's last character, or npos at the end of the text.
size_t ScanFor(const char* text, size_t position, const char* word, size_t length) {
  size_t matched = 0;
  for (; text[position] != '\0'; ++position) {
    matched = (text[position] == word[matched]) ? matched + 1 : 0;
    if (matched == length) return position;
  }
  return static_cast<size_t>(-1);
}

// The version after a "VER" whose "R" is at `position`: letters skipped, a
// blank, a digit, a point and a digit. -1 when the pattern breaks.
int16_t ParseVersion(const char* text, size_t position) {
  while (IsLetter(text[position])) ++position;
  if (text[position] != ' ' || !IsDigit(text[position + 1])) return -1;
  const char major = text[position + 1];
  const char point = text[position + 2];
  if (point != '.' || !IsDigit(text[position + 3])) return -1;
  return static_cast<int16_t>((major - '0') * 10 + (text[position + 3] - '0'));
}

}  // namespace

int16_t IdentifyPart(TargetInfo& target, const char* text) {
  constexpr size_t kNotFound = static_cast<size_t>(-1);
  target.partModel = -1;
  target.loaderVersion = -1;
  const size_t marker = ScanFor(text, 0, "QZ830", 5);
  if (marker != kNotFound) {
    target.partModel = static_cast<int16_t>(text[marker + 1] - '0');
    const size_t ver = ScanFor(text, marker, "VER", 3);
    if (ver != kNotFound) target.loaderVersion = ParseVersion(text, ver);
  }
  return (target.partModel >= 0 && target.loaderVersion >= 0) ? 1 : 0;
}

}  // namespace zav
