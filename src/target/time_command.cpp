#include "target/time_command.h"

#include <algorithm>
#include <cstdio>

#include "serial/serial_driver.h"
#include "shell/arguments.h"
#include "shell/console.h"
#include "target/hex_record.h"
#include "target/loader_exchange.h"
#include "target/memory_exchange.h"
#include "target/register_model.h"

namespace zav {

namespace {

constexpr uint16_t kClockAddress = 0x1000;
constexpr int16_t kClockRegisters = 14;
constexpr uint8_t REG_HUNDREDTHS = 0, REG_SECONDS = 1, REG_MINUTES = 2, REG_HOURS = 4, REG_DAY = 8,
                  REG_MONTH = 9, REG_YEAR = 0x0A, REG_CONTROL = 0x0B;
constexpr uint8_t MONTH_OSCILLATOR_OFF = 0x80;  // in the month register
constexpr uint8_t MONTH_SET_BIT = 0x40;         // written with every month
constexpr uint8_t CONTROL_TRANSFER = 0x80;      // in the control register
constexpr uint8_t kControlAfterSet = 0x8C;

enum class TimeAction { OFF, ON, READ, SET, NONE };

TimeAction ActionOf(const char* word) {
  if (MatchAbbreviation(word, "off", 2)) return TimeAction::OFF;
  if (MatchAbbreviation(word, "on", 2)) return TimeAction::ON;
  if (MatchAbbreviation(word, "read", 1)) return TimeAction::READ;
  if (MatchAbbreviation(word, "set", 1)) return TimeAction::SET;
  return TimeAction::NONE;
}

uint8_t Register(const Zav& zav, uint8_t reg) {
  return static_cast<uint8_t>(zav.recordBuffer.data[reg] & 0xFF);
}

// Sends `format` with `value` (lower-case hex) and waits the response time-out.
int16_t SendAndWait(Zav& zav, const char* format, unsigned value) {
  char line[32];
  std::snprintf(line, sizeof line, format, value);
  SendLine(zav, line);
  ReplyBuffer reply;
  return WaitForPrompt(zav, reply, 0);
}

int16_t WriteControl(Zav& zav, bool transfer) {
  const uint8_t control = Register(zav, REG_CONTROL);
  const unsigned value = transfer ? (control | CONTROL_TRANSFER) : (control & ~CONTROL_TRANSFER);
  return SendAndWait(zav, "F %x 100B 100B", value & 0xFF);
}

int16_t SwitchOscillator(Zav& zav, bool on) {
  const uint8_t month = Register(zav, REG_MONTH);
  const unsigned value = on ? (month & ~MONTH_OSCILLATOR_OFF) : (month | MONTH_OSCILLATOR_OFF);
  return SendAndWait(zav, "F %x 1009 1009", value & 0xFF);
}

int16_t ReadClock(Zav& zav, const LocalDateTime& pcTime) {
  if (!WriteControl(zav, false)) return 0;
  ConsoleWrite(zav, FormatChipLine(zav.recordBuffer).c_str());
  ConsoleWrite(zav, FormatPcLine(pcTime).c_str());
  return WriteControl(zav, true);
}

int16_t SetClock(Zav& zav) {
  const LocalDateTime now = zav.host.Now();
  if (!WriteControl(zav, false)) return 0;
  FillClockRecord(zav.recordBuffer, now);
  // The record itself sets the control register again. A write the part
  // refused or never answered has not set the clock.
  return WriteRecordBuffer(zav);
}

// Reads the chip's registers into zav.recordBuffer from the first record of
// the answer. Returns how many registers came back from 1000h on: 0 when the
// read-back failed.
int16_t ReadClockRegisters(Zav& zav) {
  zav.recordBuffer.address = kClockAddress;
  const int16_t result = ReadBackMemory(zav);
  const RecordBuffer& record = zav.recordBuffer;
  if (result != RecordData || record.address != kClockAddress || record.byteCount < 0) return 0;
  return std::min(record.byteCount, kClockRegisters);
}

// Whether `action` can go on with `registers` read back. OFF, ON and READ
// show or keep what was read, so they need all fourteen: with fewer the
// missing ones would be taken from whatever the buffer held before. SET
// writes every register afresh and goes on after any read-back that came;
// a control register that did not come back is taken as SET leaves it.
bool EnoughRegisters(Zav& zav, TimeAction action, int16_t registers) {
  if (registers >= kClockRegisters) return true;
  if (action != TimeAction::SET || registers == 0) return false;
  if (registers <= REG_CONTROL) zav.recordBuffer.data[REG_CONTROL] = kControlAfterSet;
  return true;
}

}  // namespace

uint8_t ToBcd(int number) {
  return static_cast<uint8_t>((number / 10 % 10) << 4 | number % 10);
}

int FromBcd(uint16_t bcd) {
  return (bcd >> 4) * 10 + (bcd & 0x0F);
}

std::string FormatChipLine(const RecordBuffer& record) {
  const auto& r = record.data;
  char text[64];
  std::snprintf(text, sizeof text, "   QZ4471: %d/%d/%d %02d:%02d:%02d.%d\n",
                FromBcd(r[REG_MONTH] & 0x1F), FromBcd(r[REG_DAY] & 0x3F), FromBcd(r[REG_YEAR]),
                FromBcd(r[REG_HOURS] & 0x3F), FromBcd(r[REG_MINUTES]), FromBcd(r[REG_SECONDS]),
                FromBcd(r[REG_HUNDREDTHS]));
  return text;
}

std::string FormatPcLine(const LocalDateTime& now) {
  char text[64];
  std::snprintf(text, sizeof text, "       PC: %d/%d/%d %02d:%02d:%02d.%d\n", now.month, now.day,
                now.year % 100, now.hour, now.minute, now.second, now.hundredths);
  return text;
}

void FillClockRecord(RecordBuffer& record, const LocalDateTime& now) {
  record.address = kClockAddress;
  record.byteCount = kClockRegisters;
  record.data.fill(0);
  record.data[REG_HUNDREDTHS] = ToBcd(now.hundredths);
  record.data[REG_SECONDS] = ToBcd(now.second);
  record.data[REG_MINUTES] = ToBcd(now.minute);
  record.data[REG_HOURS] = ToBcd(now.hour);
  record.data[REG_DAY] = ToBcd(now.day);
  record.data[REG_MONTH] = static_cast<uint16_t>(ToBcd(now.month) + MONTH_SET_BIT);
  record.data[REG_YEAR] = ToBcd(now.year);
  record.data[REG_CONTROL] = kControlAfterSet;
}

int16_t TimeCommand(Zav& zav) {
  if (zav.target.partModel == 0) {
    ConsoleWrite(zav, "   TIME command not supported on this Target Device");
    return 0;
  }
  if (!SendAndWait(zav, "W MCON %x", (zav.target.MCON | MCON_PES) & 0xFF)) return 0;
  const TimeAction action = ActionOf(zav.args.Arg(1));
  if (!EnoughRegisters(zav, action, ReadClockRegisters(zav))) {
    ConsoleWrite(zav, "\n Unable to get memory data ");
    return 0;
  }
  const LocalDateTime now = zav.host.Now();
  switch (action) {
    case TimeAction::OFF:
      return SwitchOscillator(zav, false);
    case TimeAction::ON:
      return SwitchOscillator(zav, true);
    case TimeAction::READ:
      return ReadClock(zav, now);
    case TimeAction::SET:
      return SetClock(zav);
    case TimeAction::NONE:
      break;
  }
  ConsoleWrite(zav, "   Argument must be one of: OFf ON Read Set");
  return 0;
}

}  // namespace zav
