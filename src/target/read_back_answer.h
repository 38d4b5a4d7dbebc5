// The loader's answer to one read-back request ("D from to"), read line by
// line with the waits a noisy line needs.
//
// Principles of operation. Until the answer is known to be ending, each line
// may take the response time-out: a loader may be slow to begin, and one that
// a damaged byte paused is only noticed that way. Once the caller has every
// byte it asked for, or the end record came, only the prompt is still due:
// when the line has then been quiet for a few character times the answer is
// over (its prompt was damaged on the line), and nothing more is waited for.
// A line left unfinished and quiet for twice that is over too: the loader
// does not pause within a line unless a damaged byte paused it, or it waits
// for the rest of a request whose CR was damaged; either way only InterruptAnswer
// brings it on.
// Every byte is counted, so that an answer running on far beyond what was
// asked (a request damaged on its way) can be cut short. A loader that has
// not begun to answer a few character times after the request left is sent
// XON once: a damaged byte of the request may have paused it (33h, "3",
// turns into XOFF, 13h, by one bit), and a loader that was not paused
// ignores it.
//
// After an answer that broke off, InterruptAnswer brings the loader back to
// its prompt whatever it was doing: XON for a loader that a damaged byte
// paused (11h turned into 13h), then ctrl-C, which ends an answer still
// running, a load that a damaged request began, or a command line whose CR
// was lost, and which the loader answers with a fresh prompt.
#pragma once

#include <cstdint>

#include "context/zav.h"
#include "serial/timer_keys.h"
#include "target/loader_exchange.h"

namespace zav {

enum class AnswerPiece {
  kLine,    // a line ended by CR LF, stored as ReadTargetLine stores one
  kPrompt,  // ">": no record line holds one
  kOver,    // the wait ended: the response time-out, or quiet once ending
};

class ReadBackAnswer {
 public:
  // Each line may take `timeoutTicks` (0: the response time-out) until the
  // answer is ending. With `nudge`, a loader silent after the request is
  // sent XON once.
  explicit ReadBackAnswer(Zav& zav, uint16_t timeoutTicks = 0, bool nudge = true);

  // Reads the next line or prompt into `line` (NUL-terminated; after kOver
  // it holds what came of an unfinished line). Prints nothing. Throws
  // CtrlBreak.
  AnswerPiece Next(TargetLine& line);
  // From now on a line quiet for QuietGapMicros ends the answer.
  void Ending();
  // Bytes received since this answer began to be read.
  uint32_t BytesSeen() const { return bytesSeen_; }
  // Whether the last prompt came at the start of a line, where the loader
  // puts it (elsewhere it may be a damaged byte).
  bool PromptAtLineStart() const { return promptAtLineStart_; }

 private:
  // When the wait ends before the response time-out; UINT64_MAX for never.
  uint64_t EarlyEndMicros(bool lineOpen) const;
  bool Over(TickDeadline deadline, bool lineOpen);
  void Idle(TickDeadline deadline, bool lineOpen);
  void NudgeWhenSilent();

  Zav& zav_;
  uint16_t timeoutTicks_;
  bool ending_ = false;
  bool nudged_ = false;
  bool promptAtLineStart_ = false;
  uint32_t bytesSeen_ = 0;
  uint64_t lastByteMicros_ = 0;
  uint64_t sentMicros_ = 0;  // when the request had left
};

// How long a line that was sending an answer must stay quiet for that answer
// to be over: 16 character times at the port's speed, and never under 20 ms
// (adapters and pseudo-terminals hand bytes on in bursts).
uint64_t QuietGapMicros(const Zav& zav);

// Brings the loader back to its prompt after an answer that broke off: XON
// when `resume`, then the ring is emptied and ctrl-C sent, then the prompt is
// waited for
// (quietly, the short time-out at most for each line: a loader answers ctrl-C
// at once). True when the prompt came.
bool InterruptAnswer(Zav& zav, bool resume);

}  // namespace zav
