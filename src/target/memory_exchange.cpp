#include "target/memory_exchange.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "serial/serial_driver.h"
#include "shell/console.h"
#include "target/hex_record.h"

namespace zav {

namespace {

// A read-back asks for 32 bytes: the most one record line of the loader holds.
constexpr uint16_t kReadBackSpan = 31;

// Appends the bytes of `next` that `record` still lacks through `last`.
void AppendRecord(RecordBuffer& record, const RecordBuffer& next, uint16_t last) {
  const int16_t wanted = static_cast<int16_t>(static_cast<uint16_t>(last - record.address) + 1);
  const int16_t take = std::min<int16_t>(next.byteCount, wanted - record.byteCount);
  for (int16_t i = 0; i < take; ++i) {
    record.data[static_cast<size_t>(record.byteCount++)] = next.data[static_cast<size_t>(i)];
  }
}

}  // namespace

void SendMemoryRequest(Zav& zav, uint16_t from, uint16_t to) {
  char line[16];
  std::snprintf(line, sizeof line, "D %X %X", static_cast<unsigned>(from),
                static_cast<unsigned>(to));
  SendLine(zav, line);
}

int16_t ReadRecordLine(Zav& zav, TargetLine& line) {
  for (;;) {
    const int16_t length = ReadTargetLine(zav, line);
    if (length == 0 || line[0] == ':') return length;
  }
}

int16_t WriteRecordBuffer(Zav& zav) {
  std::array<char, kRecordLineCapacity> line{};
  SendLine(zav, "L");
  FormatDataRecord(zav.recordBuffer, line);
  SendLine(zav, line.data());
  FormatEndRecord(line);
  SendLine(zav, line.data());
  ReplyBuffer reply;
  if (!WaitForPrompt(zav, reply, 0)) return 0;
  // The prompt follows a refused record too (a locked part, a write that did
  // not take): only the "E:" report in front of it tells the two apart.
  if (reply.Contains("E:")) {
    ConsoleWrite(zav, "   The Target Device refused the write.");
    return 0;
  }
  return 1;
}

int16_t ReadBackMemory(Zav& zav) {
  RingReset(zav);
  const uint16_t from = zav.recordBuffer.address;
  SendMemoryRequest(zav, from, static_cast<uint16_t>(from + kReadBackSpan));
  TargetLine line{};
  if (ReadRecordLine(zav, line) == 0) return RecordBad;
  const int16_t result = ParseHexRecord(zav.recordBuffer, line.data());
  ReplyBuffer rest;
  WaitForPrompt(zav, rest, 0);  // the rest of the answer; only the first record counts
  return result;
}

ReadBackOutcome ContinueReadBack(Zav& zav, RecordBuffer& record, uint16_t last) {
  const auto wanted = static_cast<int16_t>(static_cast<uint16_t>(last - record.address) + 1);
  RingReset(zav);
  SendMemoryRequest(zav, static_cast<uint16_t>(record.address + record.byteCount), last);
  ReadBackOutcome outcome;
  bool anyRecord = false;
  // Once a line of this answer came, a prompt ends it (an error report, say);
  // a prompt before that was left over from an earlier answer.
  bool answerBegun = false;
  bool promptSeen = false;
  while (record.byteCount < wanted && !promptSeen) {
    TargetLine line{};
    const int16_t length = ReadTargetLineOrPrompt(zav, line);
    // Whatever came shows the loader is there: only a silent line is dead.
    outcome.answered = outcome.answered || length != 0 || line[0] != '\0';
    if (length == 0) {
      outcome.timedOut = true;
      break;
    }
    if (length == kPromptInsteadOfLine) {
      promptSeen = answerBegun;
      continue;
    }
    if (line[0] != ':') {
      answerBegun = true;
      continue;
    }
    RecordBuffer next;
    const int16_t kind =
        RecordChecksumMatches(line.data()) ? ParseHexRecord(next, line.data()) : int16_t{RecordBad};
    if (kind == RecordEnd && !anyRecord) continue;  // the tail of an earlier answer
    anyRecord = answerBegun = true;
    const auto expected = static_cast<uint16_t>(record.address + record.byteCount);
    if (kind != RecordData || next.byteCount <= 0 || next.address != expected) break;
    outcome.answered = true;
    AppendRecord(record, next, last);
  }
  // The rest of the answer is read, so that none of it is taken for the next
  // one; after a time-out nothing more is coming.
  if (!outcome.timedOut && !promptSeen) {
    ReplyBuffer rest;
    promptSeen = WaitForPromptQuietly(zav, rest) == 1;
    outcome.timedOut = !promptSeen;
  }
  outcome.answered = outcome.answered || promptSeen;
  outcome.complete = record.byteCount >= wanted;
  return outcome;
}

}  // namespace zav
