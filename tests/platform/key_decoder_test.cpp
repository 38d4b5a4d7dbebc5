/*
 * Tests that terminal key bytes become PC keyboard codes: plain bytes pass through, with 0x7F
 * becoming 0x08, while escape sequences from several terminal styles become a 0 followed by a scan
 * code, and reports and keys without a code yield nothing. The decoder holds an incomplete
 * sequence across Feed calls until further bytes complete it or Flush is called at a pause, and
 * each DecodedKey carries its codes, their count and the raw bytes it came from.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zav {
namespace {

// Feeds `bytes` (and flushes at the end when `pause`), returns the codes.
std::vector<int> Decode(const std::string& bytes, bool pause = false) {
  // A fresh decoder per call, so nothing held from one case leaks into the next; without a pause a
  // trailing ESC stays held and yields no code.
  KeyDecoder decoder;
  std::vector<DecodedKey> keys;
  for (char c : bytes) decoder.Feed(static_cast<uint8_t>(c), keys);
  if (pause) decoder.Flush(keys);
  std::vector<int> codes;
  for (const DecodedKey& key : keys) {
    // Only the first count entries of codes are meaningful: one for a plain key, two (0 then the
    // scan code) for an extended one.
    for (int i = 0; i < key.count; ++i) codes.push_back(key.codes[i]);
  }
  return codes;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<int> codes;
};

TEST(KeyDecoderTest, SequencesBecomePcCodes) {
  // Modifier parameters such as ";5" are ignored, so a modified key gives the plain key's code. An
  // ESC followed by a byte that starts no sequence is the ESC key, and a sequence cut short by a
  // control byte is handed back as the bytes typed, followed by that control.
  const std::vector<Case> cases = {
      {"plain letters", "aZ1", {'a', 'Z', '1'}},
      {"enter and tab", "\r\t", {0x0D, 0x09}},
      {"backspace 7F", "\x7f", {0x08}},
      {"ctrl-H stays", "\x08", {0x08}},
      {"ctrl-S", "\x13", {0x13}},
      {"up", "\x1b[A", {0, 0x48}},
      {"down", "\x1b[B", {0, 0x50}},
      {"right", "\x1b[C", {0, 0x4D}},
      {"left", "\x1b[D", {0, 0x4B}},
      {"home CSI H", "\x1b[H", {0, 0x47}},
      {"end CSI F", "\x1b[F", {0, 0x4F}},
      {"home SS3", "\x1bOH", {0, 0x47}},
      {"end SS3", "\x1bOF", {0, 0x4F}},
      {"up application mode", "\x1bOA", {0, 0x48}},
      {"home 1~", "\x1b[1~", {0, 0x47}},
      {"ins 2~", "\x1b[2~", {0, 0x52}},
      {"del 3~", "\x1b[3~", {0, 0x53}},
      {"end 4~", "\x1b[4~", {0, 0x4F}},
      {"pgup 5~", "\x1b[5~", {0, 0x49}},
      {"pgdn 6~", "\x1b[6~", {0, 0x51}},
      {"home 7~ (rxvt)", "\x1b[7~", {0, 0x47}},
      {"end 8~ (rxvt)", "\x1b[8~", {0, 0x4F}},
      {"F1 SS3", "\x1bOP", {0, 0x3B}},
      {"F4 SS3", "\x1bOS", {0, 0x3E}},
      {"F1 11~", "\x1b[11~", {0, 0x3B}},
      {"F5 15~", "\x1b[15~", {0, 0x3F}},
      {"F6 17~", "\x1b[17~", {0, 0x40}},
      {"F10 21~", "\x1b[21~", {0, 0x44}},
      {"F1 linux console", "\x1b[[A", {0, 0x3B}},
      {"F5 linux console", "\x1b[[E", {0, 0x3F}},
      {"shift-tab", "\x1b[Z", {0, 0x0F}},
      {"modified up is up", "\x1b[1;5A", {0, 0x48}},
      {"modified del is del", "\x1b[3;2~", {0, 0x53}},
      {"F11 has no code", "\x1b[23~", {}},
      {"F12 has no code", "\x1b[24~", {}},
      {"cursor report is no key", "\x1b[12;40R", {}},
      {"private report is no key", "\x1b[?1;2c", {}},
      {"focus event is no key", "\x1b[I", {}},
      {"keys around a sequence", "a\x1b[Ab", {'a', 0, 0x48, 'b'}},
      {"two sequences back to back", "\x1b[A\x1b[B", {0, 0x48, 0, 0x50}},
      {"ESC then a letter", "\x1bx", {0x1B, 'x'}},
      {"ESC ESC [ A", "\x1b\x1b[A", {0x1B, 0, 0x48}},
      {"sequence cut by a control key", "\x1b[1\r", {0x1B, '[', '1', 0x0D}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.codes) << c.name;
  }
}

TEST(KeyDecoderTest, LoneEscapeWaitsForThePause) {
  KeyDecoder decoder;
  std::vector<DecodedKey> keys;
  decoder.Feed(0x1B, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.Pending());
  // At a pause a held lone ESC is given out as the ESC key itself.
  decoder.Flush(keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].codes[0], 0x1B);
  EXPECT_EQ(keys[0].count, 1);
  EXPECT_FALSE(decoder.Pending());
  // After the pause a new sequence decodes as usual.
  EXPECT_EQ(Decode("\x1b", true), std::vector<int>{0x1B});
  // A held "ESC [" is flushed as two separate keys, ESC and '['.
  EXPECT_EQ(Decode("\x1b[", true), (std::vector<int>{0x1B, '['}));
}

TEST(KeyDecoderTest, SequenceSplitAcrossFeedsStillDecodes) {
  // Bytes of one key may arrive in separate reads: the decoder holds them.
  const std::string pgdn = "\x1b[6~";
  // Splits after byte 1, 2 and 3: each prefix must be held with no output, and the rest completes
  // it as PgDn.
  for (size_t split = 1; split < pgdn.size(); ++split) {
    KeyDecoder decoder;
    std::vector<DecodedKey> keys;
    for (size_t i = 0; i < split; ++i) decoder.Feed(static_cast<uint8_t>(pgdn[i]), keys);
    EXPECT_TRUE(keys.empty()) << split;
    EXPECT_TRUE(decoder.Pending()) << split;
    for (size_t i = split; i < pgdn.size(); ++i) decoder.Feed(static_cast<uint8_t>(pgdn[i]), keys);
    ASSERT_EQ(keys.size(), 1u) << split;
    EXPECT_EQ(keys[0].codes[1], 0x51) << split;
  }
}

TEST(KeyDecoderTest, KeysKeepTheBytesTheyCameFrom) {
  KeyDecoder decoder;
  std::vector<DecodedKey> keys;
  for (char c : std::string("\x7f\x1b[5~q\x1b[")) decoder.Feed(static_cast<uint8_t>(c), keys);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].raw, "\x7f");
  EXPECT_EQ(keys[1].raw, "\x1b[5~");
  EXPECT_EQ(keys[2].raw, "q");
  // The unfinished "ESC [" is not a key yet; TakeHeld returns those bytes and leaves nothing
  // pending.
  EXPECT_EQ(decoder.TakeHeld(), "\x1b[");
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoderTest, RunawaySequenceIsDropped) {
  // A stream of parameter bytes after ESC [ is no key; the decoder must not
  // hold it for ever nor let its tail through as typed keys.
  EXPECT_EQ(Decode("\x1b[" + std::string(40, '1') + "~q"), std::vector<int>{'q'});
  // A carriage return ends the runaway sequence but is still delivered as a key of its own.
  EXPECT_EQ(Decode("\x1b[" + std::string(40, ';') + "\rq"), (std::vector<int>{0x0D, 'q'}));
}

}  // namespace
}  // namespace zav
