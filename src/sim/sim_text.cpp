/*
 * Splits a loader command line into uppercase words and parses hexadecimal text. SimParseHexWord
 * builds on SimHexDigit, and SimParseByteWord narrows its result to a byte.
 */
#include "sim/sim_text.h"

#include <cctype>

namespace zav {

std::vector<std::string> SimSplitWords(const std::string& line) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::vector<std::string> words;
  const char* p = line.data();
  const char* const end = p + line.size();
  while (p != end) {
    while (p != end && blank(*p)) ++p;
    const char* const start = p;
    while (p != end && !blank(*p)) ++p;
    // This happens only when trailing blanks end the line; the loop then ends without adding a
    // word.
    if (p == start) continue;
    // Each word is built once, in place, rather than a byte at a time.
    std::string& word = words.emplace_back(start, p);
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return words;
}

int SimHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool SimParseHexWord(const std::string& word, uint16_t& value) {
  // On a bad length the value is left unwritten; on a bad digit it may hold the digits read so
  // far.
  if (word.empty() || word.size() > 4) return false;
  value = 0;
  for (char c : word) {
    int digit = SimHexDigit(c);
    if (digit < 0) return false;
    // At most four digits, so the value cannot overflow: "FFFF" gives 65535.
    value = static_cast<uint16_t>(value * 16 + digit);
  }
  return true;
}

bool SimParseByteWord(const std::string& word, uint8_t& value) {
  uint16_t wide = 0;
  // The range is checked on the 16-bit value, so "100" and "0100" are rejected.
  if (!SimParseHexWord(word, wide) || wide > 0xFF) return false;
  value = static_cast<uint8_t>(wide);
  return true;
}

}  // namespace zav
