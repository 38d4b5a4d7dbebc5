#include "image/memory_exchange.h"

#include <array>
#include <cstdio>

#include "image/hex_record.h"
#include "serial/serial_driver.h"

namespace zav {

namespace {

// A read-back asks for 32 bytes: the most one record line of the loader holds.
constexpr uint16_t kReadBackSpan = 31;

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

}  // namespace zav
