// KEY: loading the program encryption key into a model-0 part.
//
// Principles of operation. The key is five bytes, sent in order as
// "K %X %X %X %X %X"; bytes not supplied are 0. The argument gives them in
// one of three ways:
//   - "random" (shortened to at least "r"): five bytes from the system's
//     cryptographically strong random source;
//   - a word that begins with a double quote (a quoted argument): the up to
//     five characters after the quote, as byte values (the command line has
//     been lower-cased, so letters arrive in lower case);
//   - otherwise hexadecimal digits, paired into bytes high nibble first; a
//     last unpaired digit is a high nibble. Every digit is checked; only the
//     first ten are used.
// The key is a secret: nothing here prints it.
#pragma once

#include <array>
#include <cstdint>

#include "context/zav.h"

namespace zav {

using EncryptionKey = std::array<uint8_t, 5>;

// The key a quoted or hexadecimal argument stands for. False when a hex
// digit string holds a character that is not a hexadecimal digit. (The
// "random" word is not handled here.)
bool KeyFromArgument(const char* argument, EncryptionKey& key);

// KEY hex_digit_string | "ASCII_chars" | random: model 0 only. Sets
// keyEntered and sends the key line; returns 1 once it was sent. Returns 0
// when refused: a model other than 0 ("   KEY is not supported on this
// Target Device"), a bad digit ("   Invalid Hex Character encountered."),
// or a random source that cannot be read ("   Unable to draw a random
// key.").
int16_t KeyCommand(Zav& zav);

}  // namespace zav
