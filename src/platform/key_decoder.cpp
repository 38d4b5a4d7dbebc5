#include "platform/key_decoder.h"

#include <array>

namespace zav {

namespace {

constexpr uint8_t kEsc = 0x1B;
// Longer sequences are not keys (a stuck or garbled stream): they are dropped.
constexpr size_t kMaxSequence = 16;

bool IsParameterOrIntermediate(uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
bool IsFinal(uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

DecodedKey PlainKey(uint8_t byte) {
  DecodedKey key;
  key.codes[0] = byte == 0x7F ? 0x08 : byte;
  key.count = 1;
  key.raw.assign(1, static_cast<char>(byte));
  return key;
}

// Keys sent as ESC [ n ~ (VT220 style), by n.
uint8_t ScanCodeForTilde(int n) {
  switch (n) {
    case 1:
    case 7:
      return scan::kHome;
    case 2:
      return scan::kIns;
    case 3:
      return scan::kDel;
    case 4:
    case 8:
      return scan::kEnd;
    case 5:
      return scan::kPgUp;
    case 6:
      return scan::kPgDn;
    default:
      break;
  }
  if (n >= 11 && n <= 15) return static_cast<uint8_t>(scan::kF1 + (n - 11));      // F1-F5
  if (n >= 17 && n <= 21) return static_cast<uint8_t>(scan::kF1 + 5 + (n - 17));  // F6-F10
  return 0;
}

// Keys sent as ESC [ letter or ESC O letter, by the letter.
uint8_t ScanCodeForLetter(char letter) {
  static constexpr std::array<std::pair<char, uint8_t>, 11> kLetters = {{
      {'A', scan::kUp},
      {'B', scan::kDown},
      {'C', scan::kRight},
      {'D', scan::kLeft},
      {'H', scan::kHome},
      {'F', scan::kEnd},
      {'P', scan::kF1},
      {'Q', scan::kF1 + 1},
      {'R', scan::kF1 + 2},
      {'S', scan::kF1 + 3},
      {'Z', scan::kShiftTab},
  }};
  for (const auto& [l, code] : kLetters) {
    if (l == letter) return code;
  }
  return 0;
}

// The leading decimal number of `params` ("5" of "5;3"), or -1 when there is none.
int LeadingNumber(const std::string& params) {
  int n = -1;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    n = (n < 0 ? 0 : n * 10) + (c - '0');
    if (n > 1000) return -1;
  }
  return n;
}

uint8_t ScanCodeForCsi(const std::string& params, char final) {
  if (final == '~') return ScanCodeForTilde(LeadingNumber(params));
  // Private sequences (ESC [ ? ..., ESC [ < ...) are terminal reports, not keys.
  if (!params.empty() && (params[0] < '0' || params[0] > '9')) return 0;
  // With parameters, only the modifier form "1;m" is a key: a cursor position
  // report such as ESC [ 12;40 R must not read as F3.
  if (!params.empty() && LeadingNumber(params) != 1) return 0;
  return ScanCodeForLetter(final);
}

}  // namespace

uint8_t ScanCodeForSequence(const std::string& sequence) {
  if (sequence.size() < 3 || static_cast<uint8_t>(sequence[0]) != kEsc) return 0;
  char final = sequence.back();
  if (sequence.size() == 4 && sequence[1] == '[' && sequence[2] == '[') {
    // The Linux console's F1-F5: ESC [ [ A .. ESC [ [ E.
    return final >= 'A' && final <= 'E' ? static_cast<uint8_t>(scan::kF1 + (final - 'A')) : 0;
  }
  std::string params = sequence.substr(2, sequence.size() - 3);
  if (sequence[1] == '[') return ScanCodeForCsi(params, final);
  if (sequence[1] == 'O') return final == 'Z' ? 0 : ScanCodeForLetter(final);
  return 0;
}

void KeyDecoder::Feed(uint8_t byte, std::vector<DecodedKey>& keys) {
  if (discarding_) {
    if (IsParameterOrIntermediate(byte)) return;
    discarding_ = false;
    if (IsFinal(byte)) return;
  }
  if (!held_.empty()) {
    FeedInSequence(byte, keys);
  } else if (byte == kEsc) {
    held_.assign(1, static_cast<char>(byte));
  } else {
    keys.push_back(PlainKey(byte));
  }
}

void KeyDecoder::FeedInSequence(uint8_t byte, std::vector<DecodedKey>& keys) {
  char c = static_cast<char>(byte);
  bool linuxFunctionKey = held_ == "\x1b[[";
  if (held_.size() == 1) {
    if (c == '[' || c == 'O') {
      held_ += c;
      return;
    }
  } else if (held_ == "\x1b[" && c == '[') {
    held_ += c;
    return;
  } else if (IsFinal(byte)) {
    held_ += c;
    Finish(ScanCodeForSequence(held_), keys);
    return;
  } else if (IsParameterOrIntermediate(byte) && !linuxFunctionKey) {
    held_ += c;
    if (held_.size() > kMaxSequence) {
      Drop();
      discarding_ = true;
    }
    return;
  }
  // Not part of a sequence (ESC then a plain key, or a sequence cut short by
  // another key): what was held was typed as it stands.
  Flush(keys);
  Feed(byte, keys);
}

void KeyDecoder::Finish(uint8_t scanCode, std::vector<DecodedKey>& keys) {
  if (scanCode != 0) {
    DecodedKey key;
    key.codes[0] = 0;
    key.codes[1] = scanCode;
    key.count = 2;
    key.raw = held_;
    keys.push_back(std::move(key));
  }
  Drop();
}

void KeyDecoder::Flush(std::vector<DecodedKey>& keys) {
  discarding_ = false;
  for (char c : held_) keys.push_back(PlainKey(static_cast<uint8_t>(c)));
  Drop();
}

std::string KeyDecoder::TakeHeld() {
  discarding_ = false;
  std::string held;
  held.swap(held_);
  return held;
}

}  // namespace zav
