// The loader's memory lines: fill, CRC, include, dump and load.
#include <algorithm>
#include <cstdio>

#include "sim/sim_crc16.h"
#include "sim/sim_part.h"
#include "sim/sim_text.h"

namespace zav {

namespace {

constexpr uint16_t kClockBase = 0x1000;
constexpr const char* kBadArgument = "ERROR: BAD ARGUMENT";

// The bytes of a record line after its ":" (count, address, type, data,
// checksum); false unless it is all hex pairs and as long as its count says.
bool ReadRecordBytes(const std::string& line, size_t colon, std::vector<uint8_t>& bytes) {
  size_t end = line.find_last_not_of(" \t") + 1;
  if ((end - colon - 1) % 2 != 0) return false;
  for (size_t i = colon + 1; i < end; i += 2) {
    int high = SimHexDigit(line[i]);
    int low = SimHexDigit(line[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return bytes.size() >= 5 && bytes.size() == static_cast<size_t>(bytes[0]) + 5;
}

std::string Report(const char* format, uint16_t address) {
  char text[32];
  std::snprintf(text, sizeof text, format, address);
  return text;
}

}  // namespace

bool SimPart::ClockMapped(uint16_t address) const {
  return (state_.registers.mcon & 0x04) != 0 && address >= kClockBase &&
         address < kClockBase + SimClockChip::kRegisterCount;
}

uint8_t SimPart::BusRead(uint16_t address, uint64_t nowMicros) const {
  if (ClockMapped(address))
    return clock_.Read(static_cast<uint8_t>(address - kClockBase), nowMicros);
  return state_.memory[address];
}

void SimPart::BusWrite(uint16_t address, uint8_t value, uint64_t nowMicros) {
  if (ClockMapped(address)) {
    return clock_.Write(static_cast<uint8_t>(address - kClockBase), value, nowMicros);
  }
  state_.memory[address] = value;
  ChangedState();
}

// "F value from to": the value's low byte into every address of the range.
void SimPart::Fill(const Args& args, uint64_t nowMicros) {
  uint16_t value = 0, from = 0, to = 0;
  if (!SimParseHexWord(args[0], value) || !SimParseHexWord(args[1], from) ||
      !SimParseHexWord(args[2], to) || from > to) {
    Answer(kBadArgument);
    return Prompt();
  }
  for (uint32_t address = from; address <= to; ++address) {
    BusWrite(static_cast<uint16_t>(address), static_cast<uint8_t>(value), nowMicros);
  }
  Prompt();
}

void SimPart::ComputeCrc(const Args& args, uint64_t nowMicros) {
  uint16_t from = 0, to = 0;
  if (!SimParseHexWord(args[0], from) || !SimParseHexWord(args[1], to) || from > to) {
    Answer(kBadArgument);
    return Prompt();
  }
  uint16_t crc = kSimCrcInitial;
  for (uint32_t address = from; address <= to; ++address) {
    crc = SimCrc16Step(crc, BusRead(static_cast<uint16_t>(address), nowMicros));
  }
  Answer(Report("CRC = %04X", crc));
  Prompt();
}

// The CRC range is index x 1000h long (index 15: up to FFFFh); its last two
// bytes receive the CRC of the rest, high byte first.
void SimPart::Include(const Args&, uint64_t nowMicros) {
  unsigned index = state_.registers.crc >> 4;
  if (index == 0) {
    Answer("ERROR: NO CRC RANGE");
    return Prompt();
  }
  uint16_t end = index == 15 ? 0xFFFF : static_cast<uint16_t>(index * 0x1000 - 1);
  uint16_t crc = kSimCrcInitial;
  for (uint32_t address = 0; address + 2 <= end; ++address) {
    crc = SimCrc16Step(crc, BusRead(static_cast<uint16_t>(address), nowMicros));
  }
  BusWrite(static_cast<uint16_t>(end - 1), static_cast<uint8_t>(crc >> 8), nowMicros);
  BusWrite(end, static_cast<uint8_t>(crc), nowMicros);
  Answer("DONE");
  Prompt();
}

// "D from to". A range whose end lies below its start runs on through FFFFh
// to 0000h, as the loader's 16-bit address counter does.
void SimPart::StartDump(const Args& args, uint64_t nowMicros) {
  uint16_t from = 0, to = 0;
  if (!SimParseHexWord(args[0], from) || !SimParseHexWord(args[1], to)) {
    Answer(kBadArgument);
    return Prompt();
  }
  dump_.active = true;
  dump_.next = from;
  dump_.remaining = static_cast<uint32_t>(static_cast<uint16_t>(to - from)) + 1;
  EmitNextDumpLine(nowMicros);
}

// One record of the dump (never across FFFFh), or the end record and prompt.
void SimPart::EmitNextDumpLine(uint64_t nowMicros) {
  uint64_t ready = std::max(nowMicros, answerAt_);
  if (dump_.remaining == 0) {
    dump_.active = false;
    Emit(":00000001FF\r\n", ready);
    return Emit(">", ready);
  }
  uint32_t count =
      std::min<uint32_t>({options_.recordBytes, dump_.remaining, 0x10000u - dump_.next});
  char text[8 + 2 * 32 + 8];
  int length = std::snprintf(text, sizeof text, ":%02X%04X00", count, dump_.next);
  unsigned sum = count + (dump_.next >> 8) + (dump_.next & 0xFF);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t byte = BusRead(static_cast<uint16_t>(dump_.next + i), nowMicros);
    sum += byte;
    length += std::snprintf(text + length, sizeof text - length, "%02X", byte);
  }
  std::snprintf(text + length, sizeof text - length, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
  dump_.next = static_cast<uint16_t>(dump_.next + count);
  dump_.remaining -= count;
  Emit(text, ready);
}

// "L": the following lines are records until the end record. The loader
// answers nothing per good record, an "E:" line per bad one, and the prompt
// after the end record. A locked part takes the records but refuses each.
void SimPart::StartLoad(const Args&, uint64_t) {
  mode_ = Mode::kLoad;
}

void SimPart::LoadRecord(const std::string& line, uint64_t nowMicros) {
  size_t colon = line.find_first_not_of(" \t");
  if (colon == std::string::npos) return;
  std::vector<uint8_t> bytes;
  if (line[colon] != ':' || !ReadRecordBytes(line, colon, bytes) || bytes[3] > 1) {
    return Answer("E:RECORD");
  }
  auto address = static_cast<uint16_t>(bytes[1] << 8 | bytes[2]);
  unsigned sum = 0;
  for (uint8_t byte : bytes) sum += byte;
  if ((sum & 0xFF) != 0) return Answer(Report("E:CHECKSUM %04X", address));
  if (bytes[3] == 1) {
    mode_ = Mode::kCommand;
    return Prompt();
  }
  std::vector<uint8_t> data(bytes.begin() + 4, bytes.end() - 1);
  std::string error = StoreRecord(address, data, nowMicros);
  if (!error.empty()) Answer(error);
}

std::string SimPart::StoreRecord(uint16_t address, const std::vector<uint8_t>& data,
                                 uint64_t nowMicros) {
  if (state_.locked) return Report("E:LOCKED %04X", address);
  if (address + data.size() > 0x10000) return Report("E:ADDRESS %04X", address);
  if (options_.loadError) return Report("E:WRITE %04X", address);
  for (size_t i = 0; i < data.size(); ++i) {
    BusWrite(static_cast<uint16_t>(address + i), data[i], nowMicros);
  }
  return "";
}

}  // namespace zav
