// The loader exchange: receiving the part's answers and waking its loader.
//
// Principles of operation. The part's ROM loader answers every command line
// with text whose lines end in CR LF and closes each answer with the prompt
// ">". The routines here wait on the receive ring (ReceiveUntil), which
// blocks the host while nothing arrives, so a wait never spins. A time-out counts
// from the start of the receive call (after the request has left: TimerStart
// drains pending output first), never from the last character received, so a
// part that keeps talking without a prompt still times out.
//
// A received NUL cannot be told from an empty ring and is ignored everywhere.
//
// Wire example (host > part, part > host), a wake-up:
//   > <break> CR
//   < CR LF "QZ8301FP LOADER VER 2.2" CR LF ">"
#pragma once

#include <array>
#include <cstdint>

#include "context/zav.h"

namespace zav {

// Time-outs in BIOS ticks.
inline constexpr uint16_t kShortTimeoutTicks = 5;  // "R", "W ...", "P", "K", "Z", "M"
inline constexpr uint16_t kLongExtraTicks = 180;   // added for "U", "F", "C", "I"

// The response time-out of the open port (its divisor, at least 8).
uint16_t ResponseTimeoutTicks(const Zav& zav);
// The response time-out plus 180 ticks: for work that runs long in the part.
uint16_t LongTimeoutTicks(const Zav& zav);

// The loader's output up to and including the prompt: at most 249 characters
// and a terminating NUL. Characters beyond the 249th are only watched for the
// prompt, never stored.
struct ReplyBuffer {
  static constexpr uint16_t kSize = 250;
  std::array<char, kSize> text{};

  const char* c_str() const { return text.data(); }
  // True when the stored answer contains `word`.
  bool Contains(const char* word) const;
};

// Waits for ">" for `timeoutTicks` (0: the response time-out), storing what
// arrives. Returns 1 when the prompt arrived; 0 on time-out after printing
// "   Prompt not seen.  Connection may have been lost.". The buffer always
// ends NUL-terminated.
int16_t WaitForPrompt(Zav& zav, ReplyBuffer& reply, uint16_t timeoutTicks);
// As WaitForPrompt with the response time-out, but silent on time-out.
int16_t WaitForPromptQuietly(Zav& zav, ReplyBuffer& reply);

// A line from the part: the caller's 200-byte buffer.
using TargetLine = std::array<char, 200>;

// Reads one line ended by CR LF within the response time-out. The line is
// stored without its CR and ends in LF and a NUL; a CR not followed by LF is
// dropped, a LF not after a CR is an ordinary character. Returns the number of
// characters stored (LF included, at least 1), or 0 on time-out after printing
// "   Time out delay from Target Device".
// A line longer than the buffer keeps its first 198 characters and its LF:
// the rest is read and dropped, so the line still ends where the part ended it.
int16_t ReadTargetLine(Zav& zav, TargetLine& line);
// What ReadTargetLineOrPrompt returns for a prompt.
inline constexpr int16_t kPromptInsteadOfLine = -1;
// As ReadTargetLine, but silent on time-out (0, `line` holding what came),
// and a prompt as the first character of a line ends the read too:
// kPromptInsteadOfLine with ">" in `line`. For readers that ask again and
// report only what stays wrong, and that must not wait out the time-out when
// an answer ends early.
int16_t ReadTargetLineOrPrompt(Zav& zav, TargetLine& line);

// Restarts the loader dialogue: up to four attempts of break, CR and a quiet
// wait for the prompt. Returns 1 with the sign-on in `reply`, or 0 after four
// failures and the message ending "... connected to port N?)".
int16_t WakeTarget(Zav& zav, ReplyBuffer& reply);

// Prints that the part did not answer, naming the open port:
// "\n   ERROR: Unable to communicate with target device." and
// "\n   (Is it powered up?  Is it connected to port N?)".
void ReportTargetUnreachable(Zav& zav);

}  // namespace zav
