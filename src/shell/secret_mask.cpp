#include "shell/secret_mask.h"

#include <cctype>
#include <cstring>

#include "shell/dispatcher.h"

namespace zav {

namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// The command word as the tokenizer would cut it: [begin, end) of `line`.
// Empty when the line starts with a comma or a quote.
struct WordSpan {
  const char* begin;
  const char* end;
};

WordSpan CommandWord(const char* line) {
  const char* p = line;
  while (IsSeparator(*p)) ++p;
  const char* begin = p;
  while (*p != '\0' && *p != ',' && *p != '"' && *p != '\'' && !IsSeparator(*p)) ++p;
  return WordSpan{begin, p};
}

}  // namespace

std::string MaskAfterCommandWord(const char* line) {
  const char* rest = CommandWord(line).end;
  while (IsSeparator(*rest)) ++rest;
  if (*rest == '\0') return line;
  size_t length = std::strlen(line);
  std::string masked(line, static_cast<size_t>(rest - line));
  masked += "********";
  if (length > 0 && line[length - 1] == '\n') masked += '\n';
  return masked;
}

std::string LineSafeToShow(const Zav& zav, const char* line) {
  WordSpan word = CommandWord(line);
  char lowered[16];
  size_t length = static_cast<size_t>(word.end - word.begin);
  if (length == 0 || length >= sizeof lowered) return line;  // longer than any command word
  for (size_t i = 0; i < length; ++i) {
    lowered[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(word.begin[i])));
  }
  lowered[length] = '\0';
  int16_t position = FindCommandQuietly(zav, lowered);
  if (position < 0) return line;
  if (!(zav.commandTable[static_cast<size_t>(position)].flags & SECRET_ARGUMENTS)) return line;
  return MaskAfterCommandWord(line);
}

}  // namespace zav
