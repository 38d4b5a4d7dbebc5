#include "target/memory_exchange.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "serial/serial_driver.h"
#include "target/hex_record.h"

namespace zav {

namespace {

// A read-back asks for 32 bytes: the most one record line of the loader holds.
constexpr uint16_t kReadBackSpan = 31;

// Reads lines of an answer until one is a record line; false on a time-out.
// A prompt in front of the record was left over from an earlier answer.
bool ReadAnswerRecord(Zav& zav, TargetLine& line, const char*& text) {
  for (;;) {
    if (ReadTargetLine(zav, line) == 0) return false;
    text = line.data();
    while (*text == '>') ++text;
    if (*text == ':') return true;
  }
}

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
  return WaitForPrompt(zav, reply, 0);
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

bool ContinueReadBack(Zav& zav, RecordBuffer& record, uint16_t last) {
  const auto wanted = static_cast<int16_t>(static_cast<uint16_t>(last - record.address) + 1);
  RingReset(zav);
  SendMemoryRequest(zav, static_cast<uint16_t>(record.address + record.byteCount), last);
  bool anyRecord = false;
  while (record.byteCount < wanted) {
    TargetLine line{};
    const char* text = nullptr;
    if (!ReadAnswerRecord(zav, line, text)) return false;
    RecordBuffer next;
    const int16_t kind =
        RecordChecksumMatches(text) ? ParseHexRecord(next, text) : int16_t{RecordBad};
    if (kind == RecordEnd && !anyRecord) continue;  // the tail of an earlier answer
    anyRecord = true;
    const auto expected = static_cast<uint16_t>(record.address + record.byteCount);
    if (kind != RecordData || next.byteCount <= 0 || next.address != expected) break;
    AppendRecord(record, next, last);
  }
  ReplyBuffer rest;
  WaitForPromptQuietly(zav, rest);
  return record.byteCount >= wanted;
}

}  // namespace zav
