// Principles of operation. One pass over the line fills zav.args: each token
// text goes to the next free place of the token store, zero-terminated, and
// its slot points at it. A comma where an argument would begin makes an empty
// argument (its slot stays empty). A quoted token keeps its opening quote as a
// double quote (so handlers can tell it) and loses its closing one.
//
// Every write is bounded by the stores: a line longer than they were sized
// for loses what does not fit, and nothing is written past them.
#include <algorithm>
#include <cstring>

#include "shell/arguments.h"

namespace zav {

namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool EndsOrdinaryToken(char c) {
  return c == '\0' || c == ',' || c == '"' || c == '\'' || IsSeparator(c);
}

char* SkipSeparators(char* p) {
  while (IsSeparator(*p)) ++p;
  return p;
}

// Where the token texts go, with room kept for each terminator.
struct StoreWriter {
  ArgumentList& args;
  size_t used = 0;

  // Starts a new argument; false when every slot is taken.
  bool OpenSlot() {
    if (args.count + 1 >= ArgumentList::kSlots) return false;
    ++args.count;
    return true;
  }
  // Points the newest slot at the next free place; false when the store is full.
  bool StartText() {
    if (used + 1 >= args.store.size()) return false;
    args.tokens[args.count] = &args.store[used];
    return true;
  }
  // Appends one character; false (and nothing written) when only the
  // terminator's place is left.
  bool Put(char c) {
    if (used + 1 >= args.store.size()) return false;
    args.store[used++] = c;
    return true;
  }
  void EndText() { args.store[used++] = '\0'; }
};

void CopyRaw(ArgumentList& args, const char* line) {
  size_t length = std::min(std::strlen(line), args.rawLine.size() - 1);
  std::memcpy(args.rawLine.data(), line, length);
  args.rawLine[length] = '\0';
}

// Copies a quoted token starting at its opening quote; returns where the
// line goes on, or nullptr when the store is full.
char* CopyQuoted(StoreWriter& out, char* p) {
  char closing = *p;
  if (*p == '\'') *p = '"';  // callers that look at the line see a double quote
  if (!out.Put('"')) return nullptr;
  ++p;
  while (*p != '\0' && *p != closing) {
    if (!out.Put(*p)) return nullptr;
    ++p;
  }
  if (*p == closing) ++p;
  return p;
}

char* CopyOrdinary(StoreWriter& out, char* p) {
  while (!EndsOrdinaryToken(*p)) {
    if (!out.Put(*p)) return nullptr;
    ++p;
  }
  return p;
}

}  // namespace

void Tokenize(Zav& zav, char* line) {
  ArgumentList& args = zav.args;
  CopyRaw(args, line);
  args.tokens.fill(nullptr);
  args.count = -1;
  StoreWriter out{args};
  char* p = line;
  while (*p != '\0') {
    p = SkipSeparators(p);
    if (*p == '\0') break;
    if (!out.OpenSlot()) return;
    if (*p == ',') {  // an empty argument
      ++p;
      continue;
    }
    if (!out.StartText()) return;
    char* next = (*p == '"' || *p == '\'') ? CopyQuoted(out, p) : CopyOrdinary(out, p);
    out.EndText();
    if (next == nullptr) return;  // the store is full: the rest is dropped
    p = SkipSeparators(next);
    if (*p == ',') ++p;  // this comma separates; it makes no empty argument
  }
}

}  // namespace zav
