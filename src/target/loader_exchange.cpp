/*
 * Receives the part's answers through ReceiveUntil. ReceiveUntilPrompt fills a ReplyBuffer until
 * ">", and ReceiveLine builds one CR LF line in a TargetLine. The public waits choose the time-out
 * (the port's response time-out or the caller's) and whether a time-out is printed. WakeTarget
 * repeats break, CR and a quiet prompt wait, and reports the part unreachable only after every
 * attempt failed.
 */
#include "target/loader_exchange.h"

#include <cstring>

#include "context/control_codes.h"
#include "serial/receive_wait.h"
#include "serial/serial_driver.h"
#include "serial/timer_keys.h"
#include "shell/console.h"

namespace zav {

namespace {

constexpr char kPrompt = '>';
constexpr int kWakeAttempts = 4;
constexpr uint16_t kWakePauseTicks = 3;
// Room for 198 characters, the LF and the NUL.
constexpr uint16_t kLineTextLimit = 200 - 2;

// The common body of both prompt waits.
int16_t ReceiveUntilPrompt(Zav& zav, ReplyBuffer& reply, uint16_t timeoutTicks) {
  uint16_t stored = 0;
  const bool seen = ReceiveUntil(zav, DeadlineAfter(zav, timeoutTicks), [&](uint8_t byte) {
    // Bytes past kSize-1 are still tested for the prompt but not stored, so the NUL written after
    // the wait always fits.
    if (stored < ReplyBuffer::kSize - 1) reply.text[stored++] = static_cast<char>(byte);
    return byte == kPrompt;
  });
  reply.text[stored] = '\0';
  return seen ? 1 : 0;
}

// The body of the line reads: a line ended by CR LF (its length), a prompt
// at the start of a line when `promptEnds` (kPromptInsteadOfLine), or 0 on
// time-out.
int16_t ReceiveLine(Zav& zav, TargetLine& line, bool promptEnds) {
  uint16_t index = 0;
  bool afterCr = false;
  bool prompt = false;
  const TickDeadline deadline = DeadlineAfter(zav, ResponseTimeoutTicks(zav));
  const bool complete = ReceiveUntil(zav, deadline, [&](uint8_t byte) {
    // A LF ends the line only right after a CR, and it takes the held-back CR's place: "AB" CR LF
    // is stored as "AB\n" with length 3.
    if (afterCr && byte == LF) {
      line[index++] = static_cast<char>(LF);
      return true;
    }
    // A CR is held back: the next byte either completes the line or takes its place.
    afterCr = (byte == CR);
    // Only a '>' at index 0 counts as the prompt; one inside a line is stored as text.
    prompt = promptEnds && index == 0 && byte == kPrompt;
    // Past 198 characters bytes are dropped, so index stays at most 198 and the LF (index 198) and
    // NUL (199) fit the 200-byte line.
    if (!afterCr && index < kLineTextLimit) line[index++] = static_cast<char>(byte);
    return prompt;
  });
  line[index] = '\0';
  if (!complete) return 0;
  // For a prompt, index is 1 and `line` holds ">".
  return prompt ? kPromptInsteadOfLine : static_cast<int16_t>(index);
}

}  // namespace

uint16_t ResponseTimeoutTicks(const Zav& zav) {
  return zav.port.responseTimeoutTicks;
}

uint16_t LongTimeoutTicks(const Zav& zav) {
  return static_cast<uint16_t>(ResponseTimeoutTicks(zav) + kLongExtraTicks);
}

bool ReplyBuffer::Contains(const char* word) const {
  return std::strstr(text.data(), word) != nullptr;
}

int16_t WaitForPrompt(Zav& zav, ReplyBuffer& reply, uint16_t timeoutTicks) {
  // A time-out of 0 means the port's response time-out.
  if (timeoutTicks == 0) timeoutTicks = ResponseTimeoutTicks(zav);
  if (ReceiveUntilPrompt(zav, reply, timeoutTicks)) return 1;
  ConsoleWrite(zav, "   Prompt not seen.  Connection may have been lost.");
  return 0;
}

int16_t WaitForPromptQuietly(Zav& zav, ReplyBuffer& reply) {
  return ReceiveUntilPrompt(zav, reply, ResponseTimeoutTicks(zav));
}

int16_t ReadTargetLine(Zav& zav, TargetLine& line) {
  const int16_t length = ReceiveLine(zav, line, false);
  if (length == 0) ConsoleWrite(zav, "   Time out delay from Target Device");
  return length;
}

int16_t ReadTargetLineOrPrompt(Zav& zav, TargetLine& line) {
  return ReceiveLine(zav, line, true);
}

int16_t WakeTarget(Zav& zav, ReplyBuffer& reply) {
  // Each attempt pauses three ticks before the break, after it and after the CR, then waits
  // quietly for the prompt.
  for (int attempt = 0; attempt < kWakeAttempts; ++attempt) {
    WaitTicks(zav, kWakePauseTicks);
    SendBreak(zav);
    WaitTicks(zav, kWakePauseTicks);
    PortWriteByte(zav, CR);
    WaitTicks(zav, kWakePauseTicks);
    if (WaitForPromptQuietly(zav, reply)) return 1;
  }
  ReportTargetUnreachable(zav);
  return 0;
}

void ReportTargetUnreachable(Zav& zav) {
  ConsoleWrite(zav, "\n   ERROR: Unable to communicate with target device.");
  ConsoleWrite(zav, "\n   (Is it powered up?  Is it connected to port ");
  ConsolePrintf(zav, "%d?)", zav.port.number);
}

}  // namespace zav
