/*
 * Checks how TtyKeyboard turns terminal bytes into PC key codes. An escape sequence comes out as
 * two codes, 0 and then a scan code. A lone escape byte is held until a pause, counted from the
 * last byte, has passed, and only then comes out as 1Bh. Keys not yet read can be handed back as
 * the bytes that were typed. Bytes go in through Type at chosen microsecond times and come out
 * through TakeAll, while FlushIfDue drives the pause by hand.
 */
#include "platform/tty_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zav {
namespace {

// The timestamp is passed in, so the escape pause runs on test time rather than a clock.
void Type(TtyKeyboard& keyboard, const std::string& bytes, uint64_t atMicros) {
  keyboard.Accept(bytes.data(), bytes.size(), atMicros);
}

// Take is only called while Available reports a queued code, so this drains the queue without
// reading past its end.
std::vector<int> TakeAll(TtyKeyboard& keyboard) {
  std::vector<int> codes;
  while (keyboard.Available()) codes.push_back(keyboard.Take());
  return codes;
}

TEST(TtyKeyboardTest, ExtendedKeyIsTwoCodesPeekedOneAtATime) {
  TtyKeyboard keyboard(-1);
  // The up-arrow sequence followed by a plain letter: two codes for the arrow, then 'q'.
  Type(keyboard, "\x1b[Aq", 0);
  // Peek shows the next code without consuming it, so the Take after it returns the same value.
  EXPECT_EQ(keyboard.Peek(), 0);
  EXPECT_EQ(keyboard.Take(), 0);
  EXPECT_EQ(keyboard.Peek(), 0x48);
  EXPECT_EQ(keyboard.Take(), 0x48);
  EXPECT_EQ(keyboard.Peek(), 'q');
  EXPECT_EQ(TakeAll(keyboard), std::vector<int>{'q'});
  // An empty queue peeks as -1.
  EXPECT_EQ(keyboard.Peek(), -1);
}

TEST(TtyKeyboardTest, LoneEscapeComesAfterThePause) {
  TtyKeyboard keyboard(-1);
  Type(keyboard, "\x1b", 1000);
  // The deadline is the byte's time plus the pause: 1000 + kEscapePauseMicros.
  EXPECT_EQ(keyboard.FlushDeadline(), 1000 + kEscapePauseMicros);
  keyboard.FlushIfDue(1000 + kEscapePauseMicros - 1);
  // One microsecond before the deadline, the escape is still held back.
  EXPECT_FALSE(keyboard.Available());
  keyboard.FlushIfDue(1000 + kEscapePauseMicros);
  EXPECT_EQ(TakeAll(keyboard), std::vector<int>{0x1B});
  // UINT64_MAX means no escape is waiting for its pause.
  EXPECT_EQ(keyboard.FlushDeadline(), UINT64_MAX);
}

TEST(TtyKeyboardTest, SequenceCompletedWithinThePauseIsOneKey) {
  TtyKeyboard keyboard(-1);
  Type(keyboard, "\x1b", 1000);
  Type(keyboard, "[", 2000);
  // The pause counts from the last byte.
  keyboard.FlushIfDue(1000 + kEscapePauseMicros);
  // The deadline moved to 2000 + kEscapePauseMicros with the '[' byte, so a flush at the old
  // deadline releases nothing.
  EXPECT_FALSE(keyboard.Available());
  Type(keyboard, "3~", 3000);
  // "\x1b[3~" completes as one key, 0 then 53h, however the bytes were split in time.
  EXPECT_EQ(TakeAll(keyboard), (std::vector<int>{0, 0x53}));
}

TEST(TtyKeyboardTest, UnreadKeysGoBackAsTyped) {
  TtyKeyboard keyboard(-1);
  // The trailing "\x1b[" is an unfinished sequence still waiting for its pause.
  Type(keyboard, "ab\x1b[Bc\x7f\x1b[", 0);
  EXPECT_EQ(keyboard.Take(), 'a');
  // The unread keys come back byte for byte, including the unfinished sequence, and that
  // sequence's pending deadline is dropped with them.
  EXPECT_EQ(keyboard.TakeUnread(), "b\x1b[Bc\x7f\x1b[");
  EXPECT_FALSE(keyboard.Available());
  EXPECT_EQ(keyboard.FlushDeadline(), UINT64_MAX);

  // A key half taken (its 0 read) is not handed back.
  Type(keyboard, "\x1b[Bz", 0);
  // With the 0 of the arrow taken, its second code is dropped; only the bytes after it are
  // returned.
  EXPECT_EQ(keyboard.Take(), 0);
  EXPECT_EQ(keyboard.TakeUnread(), "z");
}

}  // namespace
}  // namespace zav
