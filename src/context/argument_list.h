// The one tokenized command line that every handler reads its arguments from.
#pragma once

#include <array>
#include <cstdint>

namespace zav {

// The longest line the prompt and scripts hand to the dispatcher (189
// characters and the terminator); lines of EDIT and PROGRAM are no longer.
inline constexpr int kMaxLineLength = 189;
// The terminal-mode prompt reads up to 200 characters, so the stores are
// sized for that longer line.
inline constexpr int kMaxTokenizedLength = 200;

// The stores are sized so that the longest line always fits: a line of n
// characters holds at most n tokens (every comma may be an empty argument),
// their texts and terminators take at most 2n bytes, and the raw copy n+1.
// The tokenizer still bounds every write, so a longer line loses only its
// excess.
struct ArgumentList {
  static constexpr int kSlots = kMaxTokenizedLength + 1;
  static constexpr int kStoreBytes = 2 * (kMaxTokenizedLength + 1);
  static constexpr int kRawBytes = kMaxTokenizedLength + 2;

  int16_t count = -1;                        // arguments (tokens minus one); -1: no token
  std::array<const char*, kSlots> tokens{};  // nullptr: an empty argument
  std::array<char, kStoreBytes> store{};
  std::array<char, kRawBytes> rawLine{};  // the line as handed to Tokenize

  // Argument i as a text; an empty argument or a missing one reads as "".
  const char* Arg(int i) const { return (i >= 0 && i < kSlots && tokens[i]) ? tokens[i] : ""; }
};

}  // namespace zav
