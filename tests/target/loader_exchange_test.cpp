/*
 * Exercises the exchange with the part's loader: waiting for its '>' prompt, reading CR LF lines,
 * and waking it with breaks and CRs. A ScriptedPeer opened as port 1 on a FakeHost delivers bytes
 * at chosen virtual times. The tests then check the stored text, the ticks spent, the idle calls
 * and what was printed. RingReset clears received bytes between table cases so leftovers cannot
 * leak into the next case.
 */
#include "target/loader_exchange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "serial/serial_driver.h"
#include "support/fake_host.h"
#include "support/scripted_peer.h"
#include "target/part_identity.h"

namespace zav {
namespace {

using testing::ScriptedPeer;

// Microseconds per millisecond, because Deliver takes times in host.NowMicros() units.
constexpr uint64_t kMillis = 1000;

class LoaderExchange : public ::testing::Test {
 protected:
  LoaderExchange() {
    // Ownership moves into the port through std::move, so the fixture keeps only the raw pointer
    // to script the peer; TakeOutput discards what opening printed.
    auto device = std::make_unique<ScriptedPeer>(host);
    peer = device.get();
    PortOpen(zav, 1, std::move(device));
    host.TakeOutput();
  }
  // `bytes` arrive `afterMillis` from now.
  void Arrives(const std::string& bytes, uint64_t afterMillis = 1) {
    peer->Deliver(bytes, host.NowMicros() + afterMillis * kMillis);
  }
  // Unsigned subtraction gives the right elapsed count even if the tick counter wraps between the
  // two readings.
  uint32_t TicksSince(uint32_t start) { return host.Ticks() - start; }

  FakeHost host;
  Zav zav{host};
  ScriptedPeer* peer = nullptr;
};

// The stored text holds at most 249 characters. With 249 'a's the '>' is the 250th and is not
// stored, yet the wait still returns 1, so seeing the prompt does not depend on storing it. NULs
// are skipped, and bytes after the prompt stay unread.
TEST_F(LoaderExchange, PromptWaitStoresAtMost249Characters) {
  struct {
    std::string answer;
    std::string stored;
  } const cases[] = {
      {"\r\nOK\r\n>", "\r\nOK\r\n>"},
      {std::string(248, 'a') + ">", std::string(248, 'a') + ">"},
      {std::string(249, 'a') + ">", std::string(249, 'a')},
      {std::string(299, 'a') + ">", std::string(249, 'a')},
      {std::string("A\0B>", 4), "AB>"},  // a NUL is not a character
      {"done> later", "done>"},          // the wait ends at the prompt
  };
  for (const auto& c : cases) {
    RingReset(zav);
    Arrives(c.answer);
    ReplyBuffer reply;
    EXPECT_EQ(WaitForPrompt(zav, reply, kShortTimeoutTicks), 1);
    EXPECT_EQ(std::string(reply.c_str()), c.stored);
  }
  EXPECT_EQ(host.TakeOutput(), "");
}

// Timeouts are counted from the call's start and may run one tick late. Argument 0 gives 12 ticks,
// kShortTimeoutTicks gives 5, and LongTimeoutTicks(zav) gives 192. The idle-call bound shows the
// wait sleeps until bytes or the deadline arrive rather than waking on every tick. On a timeout
// the partial reply is kept and a warning is printed.
TEST_F(LoaderExchange, PromptWaitTimesOutFromTheStartOfTheCall) {
  struct {
    uint16_t timeoutArgument;
    uint32_t ticks;
  } const cases[] = {{0, 12}, {kShortTimeoutTicks, 5}, {LongTimeoutTicks(zav), 192}};
  for (const auto& c : cases) {
    ReplyBuffer reply;
    Arrives("no prompt here");
    const uint32_t start = host.Ticks();
    const uint64_t idlesBefore = host.IdleCalls();
    EXPECT_EQ(WaitForPrompt(zav, reply, c.timeoutArgument), 0);
    EXPECT_GE(TicksSince(start), c.ticks);
    EXPECT_LE(TicksSince(start), c.ticks + 1);
    // Woken by the bytes and by the deadline, not by every tick between.
    EXPECT_LE(host.IdleCalls() - idlesBefore, 4u) << c.ticks;
    EXPECT_STREQ(reply.c_str(), "no prompt here");
    EXPECT_EQ(host.TakeOutput(), "   Prompt not seen.  Connection may have been lost.");
  }
}

// Uses the same 12-tick default as argument 0, but prints nothing on a timeout and leaves the
// reply empty when no bytes came.
TEST_F(LoaderExchange, QuietWaitSaysNothing) {
  ReplyBuffer reply;
  const uint32_t start = host.Ticks();
  EXPECT_EQ(WaitForPromptQuietly(zav, reply), 0);
  EXPECT_GE(TicksSince(start), 12u);
  EXPECT_EQ(host.TakeOutput(), "");
  EXPECT_STREQ(reply.c_str(), "");
}

// Bytes arrive every 2 ms without a prompt, yet the deadline still holds, so steady traffic does
// not extend the wait.
TEST_F(LoaderExchange, TalkingWithoutPromptStillTimesOut) {
  peer->Babble('x', host.NowMicros(), 2 * kMillis);
  ReplyBuffer reply;
  const uint32_t start = host.Ticks();
  EXPECT_EQ(WaitForPrompt(zav, reply, kShortTimeoutTicks), 0);
  EXPECT_LE(TicksSince(start), 6u);
  EXPECT_EQ(std::string(reply.c_str()), std::string(std::strlen(reply.c_str()), 'x'));
}

// CR LF becomes one '\n'; a lone CR is dropped, a lone LF is kept, and NULs are skipped. The
// return value is the stored length. Lines are cut to 198 characters plus '\n' (199), and the rest
// up to CR LF is dropped, so the LF in the last case is lost too. The following "NEXT" line must
// still come back whole.
TEST_F(LoaderExchange, TargetLines) {
  struct {
    std::string received;
    std::string line;
    int16_t count;
  } const cases[] = {
      {"AB\r\n", "AB\n", 3},
      {"A\rB\r\n", "AB\n", 3},    // a CR without LF is dropped
      {"A\nB\r\n", "A\nB\n", 4},  // a LF without CR is a character
      {"\r\n", "\n", 1},
      {"A\r\r\n", "A\n", 2},
      {std::string("A\0B\r\n", 5), "AB\n", 3},
      {std::string(300, 'z') + "\r\n", std::string(198, 'z') + "\n", 199},  // cut to fit
      {std::string(198, 'z') + "\n\r\n", std::string(198, 'z') + "\n", 199},
  };
  for (const auto& c : cases) {
    RingReset(zav);
    Arrives(c.received + "NEXT\r\n");
    TargetLine line;
    EXPECT_EQ(ReadTargetLine(zav, line), c.count);
    EXPECT_EQ(std::string(line.data()), c.line);
    // The line ended where the part ended it: the next one is whole.
    EXPECT_EQ(ReadTargetLine(zav, line), 5);
    EXPECT_STREQ(line.data(), "NEXT\n");
  }
  EXPECT_EQ(host.TakeOutput(), "");
}

TEST_F(LoaderExchange, TargetLineTimeOut) {
  // The CR has no LF after it, so the line never ends. The read returns 0 with "AB" stored and no
  // newline, after the 12-tick response time.
  Arrives("AB\r");
  TargetLine line;
  const uint32_t start = host.Ticks();
  EXPECT_EQ(ReadTargetLine(zav, line), 0);
  EXPECT_GE(TicksSince(start), 12u);
  EXPECT_STREQ(line.data(), "AB");
  EXPECT_EQ(host.TakeOutput(), "   Time out delay from Target Device");
}

// Each attempt with no answer costs 3 + 6 + 3 + 3 = 15 ticks plus the 12-tick response wait, so 27
// ticks. Four attempts need at least 108 ticks, and the test allows 8 ticks of slack.
TEST_F(LoaderExchange, WakeUpGivesUpAfterFourAttempts) {
  ReplyBuffer reply;
  const uint32_t start = host.Ticks();
  EXPECT_EQ(WakeTarget(zav, reply), 0);
  EXPECT_EQ(peer->Breaks(), 4);
  EXPECT_EQ(peer->Written(), "\r\r\r\r");
  // Each attempt: 3 + 6 (break) + 3 + 3 ticks and the response time-out.
  EXPECT_GE(TicksSince(start), 4u * 27);
  EXPECT_LE(TicksSince(start), 4u * 27 + 8);
  EXPECT_EQ(host.TakeOutput(),
            "\n   ERROR: Unable to communicate with target device."
            "\n   (Is it powered up?  Is it connected to port 1?)");
}

TEST_F(LoaderExchange, WakeUpSucceedsOnALaterAttempt) {
  // The part answers the CR only after the third break.
  peer->onByte = [this](ScriptedPeer& p, uint8_t byte) {
    if (byte == '\r' && p.Breaks() == 3) {
      p.Deliver("\r\nQZ8302FP LOADER VER 1.2\r\n>", host.NowMicros() + kMillis);
    }
  };
  ReplyBuffer reply;
  EXPECT_EQ(WakeTarget(zav, reply), 1);
  EXPECT_EQ(peer->Breaks(), 3);
  EXPECT_STREQ(reply.c_str(), "\r\nQZ8302FP LOADER VER 1.2\r\n>");
  TargetInfo target;
  EXPECT_EQ(IdentifyPart(target, reply.c_str()), 1);
  EXPECT_EQ(host.TakeOutput(), "");
}

}  // namespace
}  // namespace zav
