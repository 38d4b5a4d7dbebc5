#include "target/memory_exchange.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "serial/serial_driver.h"
#include "shell/console.h"
#include "target/hex_record.h"
#include "target/read_back_answer.h"

namespace zav {

namespace {

// A read-back asks for 32 bytes: the most one record line of the loader holds.
constexpr uint16_t kReadBackSpan = 31;
// An answer far longer than this (characters per byte asked, plus the echo,
// the end record and the prompt) is not the answer to the request sent.
constexpr uint32_t kAnswerBytesPerByte = 16;
constexpr uint32_t kAnswerSlack = 64;

// The bytes `record` holds once it is complete through `last`.
int16_t WantedBytes(const RecordBuffer& record, uint16_t last) {
  return static_cast<int16_t>(static_cast<uint16_t>(last - record.address) + 1);
}

// Appends the bytes of `next` that `record` still lacks through `last`.
void AppendRecord(RecordBuffer& record, const RecordBuffer& next, uint16_t last) {
  const int16_t take =
      std::min<int16_t>(next.byteCount, WantedBytes(record, last) - record.byteCount);
  for (int16_t i = 0; i < take; ++i) {
    record.data[static_cast<size_t>(record.byteCount++)] = next.data[static_cast<size_t>(i)];
  }
}

// One read-back request's answer as it is read.
struct ReadBackTry {
  ReadBackTry(Zav& zav, RecordBuffer& record, uint16_t to, uint32_t mostAnswerBytes)
      : zav(zav), record(record), to(to), mostAnswerBytes(mostAnswerBytes) {}

  Zav& zav;
  RecordBuffer& record;
  uint16_t to;  // the last address asked for
  uint32_t mostAnswerBytes;
  ReadBackAnswer answer{zav};
  ReadBackOutcome outcome;
  bool begun = false;       // a line of this answer came
  bool recordSeen = false;  // a record line of this answer came, true or not
};

// A report only the loader sends: an error line.
bool IsLoaderReport(const char* line) {
  return std::strstr(line, "E:") != nullptr || std::strstr(line, "ERROR") != nullptr;
}

// Takes one record line; false when the answer was cut short.
bool TakeRecordLine(ReadBackTry& attempt, const char* line) {
  RecordBuffer next;
  const int16_t kind =
      RecordChecksumMatches(line) ? ParseHexRecord(next, line) : int16_t{RecordBad};
  attempt.outcome.answered = attempt.outcome.answered || kind != RecordBad;
  // An end record before any record of this answer is the tail of an earlier one.
  if (kind == RecordEnd && !attempt.recordSeen) return true;
  attempt.begun = attempt.recordSeen = true;
  if (kind == RecordEnd) attempt.answer.Ending();
  if (kind != RecordData) return true;
  RecordBuffer& record = attempt.record;
  const auto expected = static_cast<uint16_t>(record.address + record.byteCount);
  // More records after all that was asked came, or one out of place: the
  // loader is answering another request than the one sent.
  const bool complete = record.byteCount >= WantedBytes(record, attempt.to);
  if (complete || next.byteCount <= 0 || next.address != expected) {
    attempt.outcome.ended = InterruptAnswer(attempt.zav, false);
    return false;
  }
  AppendRecord(record, next, attempt.to);
  if (record.byteCount >= WantedBytes(record, attempt.to)) attempt.answer.Ending();
  return true;
}

// Reads the answer through its prompt, or until it is over or cut short.
void ReadAnswerLines(ReadBackTry& attempt) {
  TargetLine line{};
  for (;;) {
    const AnswerPiece piece = attempt.answer.Next(line);
    if (piece == AnswerPiece::kOver) return;
    if (piece == AnswerPiece::kPrompt) {
      // A prompt before any line of this answer was left over from an earlier one.
      if (!attempt.begun) continue;
      // Only a prompt where the loader puts one, after a line end, shows it is there.
      attempt.outcome.answered = attempt.outcome.answered || attempt.answer.PromptAtLineStart();
      attempt.outcome.ended = true;
      return;
    }
    if (line[0] != ':') {
      attempt.begun = true;
      attempt.outcome.answered = attempt.outcome.answered || IsLoaderReport(line.data());
    } else if (!TakeRecordLine(attempt, line.data())) {
      return;
    }
    if (attempt.answer.BytesSeen() > attempt.mostAnswerBytes) {
      attempt.outcome.ended = InterruptAnswer(attempt.zav, false);
      return;
    }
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

ReadBackOutcome ContinueReadBack(Zav& zav, RecordBuffer& record, uint16_t last,
                                 uint16_t mostBytes) {
  const auto from = static_cast<uint16_t>(record.address + record.byteCount);
  const auto missing = static_cast<uint16_t>(last - from);
  const auto to = static_cast<uint16_t>(from + std::min<uint16_t>(missing, mostBytes - 1));
  RingReset(zav);
  SendMemoryRequest(zav, from, to);
  ReadBackTry attempt{zav, record, to,
                      kAnswerBytesPerByte * (static_cast<uint32_t>(to - from) + 1) + kAnswerSlack};
  const int16_t before = record.byteCount;
  ReadAnswerLines(attempt);
  attempt.outcome.gained = static_cast<int16_t>(record.byteCount - before);
  attempt.outcome.complete = record.byteCount >= WantedBytes(record, last);
  return attempt.outcome;
}

}  // namespace zav
