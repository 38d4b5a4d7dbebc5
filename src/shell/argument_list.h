// The one tokenized command line that every handler reads its arguments from.
#pragma once

#include <array>
#include <cstdint>

namespace zav {

// The longest line the shell hands to the tokenizer (189 characters and the
// terminator); lines of EDIT and PROGRAM are no longer.
inline constexpr int kMaxLineLength = 189;

// The stores are sized so that the longest line always fits: a line of n
// characters holds at most n tokens (every comma may be an empty argument),
// their texts and terminators take at most 2n bytes, and the raw copy n+1.
struct ArgumentList {
  static constexpr int kSlots = kMaxLineLength + 1;
  static constexpr int kStoreBytes = 2 * (kMaxLineLength + 1);
  static constexpr int kRawBytes = kMaxLineLength + 2;

  int16_t count = -1;                       // arguments (tokens minus one); -1: no token
  std::array<const char*, kSlots> tokens{};  // nullptr: an empty argument
  std::array<char, kStoreBytes> store{};
  std::array<char, kRawBytes> rawLine{};    // the line as handed to Tokenize

  // Argument i as a text; an empty argument or a missing one reads as "".
  const char* Arg(int i) const {
    return (i >= 0 && i < kSlots && tokens[i]) ? tokens[i] : "";
  }
};

}  // namespace zav
