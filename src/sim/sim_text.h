// Reading the words of a loader command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zav {

// The words of `line` separated by blanks or tabs, in upper case.
std::vector<std::string> SimSplitWords(const std::string& line);
// The value of one hexadecimal digit of either case, or -1.
int SimHexDigit(char c);
// One to four hexadecimal digits; false for anything else.
bool SimParseHexWord(const std::string& word, uint16_t& value);
// As SimParseHexWord, but the value must fit in a byte.
bool SimParseByteWord(const std::string& word, uint8_t& value);

}  // namespace zav
