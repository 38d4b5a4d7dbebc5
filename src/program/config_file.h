// The configuration file kept beside a hex file: its name, its lines, and
// reading and writing it.
//
// Principles of operation. The file holds one item per line, "keyword value".
// Reading is forgiving about layout (case, blanks and tabs before and after
// the keyword, abbreviated keywords) and strict about content: every line is
// checked, each faulty one is reported with its line number, and one fault
// anywhere means the part is not programmed. Writing puts the items in table
// order with their full keywords into a new file beside the old one and
// renames it over, so a write that fails never loses the file that was there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "context/zav.h"
#include "program/config_table.h"

namespace zav {

// The keyword of a configuration line is at most this long.
inline constexpr size_t kConfigKeywordLength = 15;
// Lines are read in pieces of at most this many characters (less one).
inline constexpr size_t kConfigLineBuffer = 128;

struct ConfigLine {
  std::string keyword;  // as written (lower case), at most kConfigKeywordLength
  std::string value;    // the rest of the line, at most kConfigValueLength; may hold blanks
};

// Splits one line (lower-cased first): blanks and tabs are skipped before the
// keyword and between keyword and value; the keyword is the run of printable
// characters (21h-7Eh) that follows, the value the rest up to the line end.
// Returns 0 when the line has no keyword, 1 for a keyword only, 2 for both.
int16_t SplitConfigLine(const char* line, ConfigLine& out);

// The configuration file of `hexName`: the name up to the first "." of its
// last path component (the whole name when that has none), then ".cfg".
std::string ConfigFileName(const std::string& hexName);

// Reads the configuration from `file` into `table`, checking every line
// against the part in zav.target and reporting each faulty one ("   Line %2d.
// ..."); a line that passes stores its value. A line that holds more than
// blanks but no keyword (a control byte first, a NUL anywhere) is faulty, and
// so is a 1Ah end-of-file mark with more lines after it. Returns false when
// any line was faulty or the file could not be read ("   Unable to read file:
// %s\n" with `name`).
bool ReadConfigFile(Zav& zav, std::FILE* file, const char* name, ConfigTable& table);

// Writes the first `items` items of `table` to the file `name` ("%s %s\n",
// keyword and value), replacing it whole. Returns false, after "   Unable to
// write to file: %s\n", when it could not be written; the old file, if any,
// is then as it was.
bool WriteConfigFile(Zav& zav, const std::string& name, const ConfigTable& table, size_t items);

}  // namespace zav
