#include "target/key_command.h"

#include <cstdio>
#include <exception>
#include <random>

#include "serial/serial_driver.h"
#include "shell/arguments.h"
#include "shell/console.h"
#include "target/loader_exchange.h"

namespace zav {

namespace {

constexpr size_t kKeyDigits = 10;  // two per key byte

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A character's code is the key byte. One above 7Fh (typed on a keyboard
// with such letters) is taken as its byte value 80h-FFh, which is a key
// byte like any other; nothing is folded into 7 bits, so no two characters
// give the same byte.
void KeyFromQuoted(const char* text, EncryptionKey& key) {
  for (size_t i = 0; i < key.size() && text[i] != '\0'; ++i) {
    key[i] = static_cast<uint8_t>(static_cast<unsigned char>(text[i]));
  }
}

bool KeyFromHexDigits(const char* text, EncryptionKey& key) {
  for (size_t i = 0; text[i] != '\0'; ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return false;
    if (i >= kKeyDigits) continue;  // tested, but beyond the key
    const int shift = (i % 2 == 0) ? 4 : 0;
    key[i / 2] = static_cast<uint8_t>(key[i / 2] | (digit << shift));
  }
  return true;
}

// Five bytes from the system's random source. A key drawn from a generator
// seeded with the time of day could be found again by anyone who knows
// roughly when it was made, so the operating system's cryptographic source
// is used. False when it cannot be read.
bool DrawRandomKey(EncryptionKey& key) {
  try {
    std::random_device source;
    for (uint8_t& byte : key) byte = static_cast<uint8_t>(source() & 0xFF);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool KeyFromArgument(const char* argument, EncryptionKey& key) {
  key.fill(0);
  if (argument[0] == '"') {
    KeyFromQuoted(argument + 1, key);
    return true;
  }
  return KeyFromHexDigits(argument, key);
}

int16_t KeyCommand(Zav& zav) {
  if (zav.target.partModel != 0) {
    ConsoleWrite(zav, "   KEY is not supported on this Target Device");
    return 0;
  }
  const char* argument = zav.args.Arg(1);
  EncryptionKey key{};
  if (MatchAbbreviation(argument, "random", 1)) {
    if (!DrawRandomKey(key)) {
      ConsoleWrite(zav, "   Unable to draw a random key.");
      return 0;
    }
  } else if (!KeyFromArgument(argument, key)) {
    ConsoleWrite(zav, "   Invalid Hex Character encountered.");
    return 0;
  }
  zav.target.keyEntered = 1;
  char line[32];
  std::snprintf(line, sizeof line, "K %X %X %X %X %X", key[0], key[1], key[2], key[3], key[4]);
  SendLine(zav, line);
  ReplyBuffer reply;
  WaitForPrompt(zav, reply, kShortTimeoutTicks);
  return 1;
}

}  // namespace zav
