// The tokenizer and the small parsers handlers apply to their arguments.
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// Cuts `line` into zav.args (replacing all of it). May turn an opening single
// quote of the line into a double quote. Never fails, prints nothing.
void Tokenize(Zav& zav, char* line);

struct ParsedNumber {
  uint16_t value;
  bool ok;
};
// Hexadecimal, or decimal when the text ends in a full stop. Prints
// "   Unable to convert number." / "   Number entered that is greater than FFFFh.".
ParsedNumber ParseNumber(Zav& zav, const char* text);

// Decimal as the C library's strtol reads it (blanks, sign, digits; 0 when none).
int32_t ParseDecimalLong(const char* text);

// 0 off, 1 on, 2 illegal (after printing "   Illegal option, use ON or OFF.\n").
// Without an argument the option is toggled: returns 1 - currentState.
int16_t ParseOnOff(Zav& zav, int16_t currentState);

// 1 when `candidate` is a prefix of `name` at least `minimum` long.
int16_t MatchAbbreviation(const char* candidate, const char* name, int minimum);
// The same, but the candidate may also end at a blank.
int16_t MatchAbbreviationToBlank(const char* candidate, const char* name, int minimum);

}  // namespace zav
