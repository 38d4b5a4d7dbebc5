/*
 * Simulates the chip as a count of microseconds since 2000-01-01 that runs on the host time passed
 * into each call. Time registers are computed from the count as packed BCD when read, and folded
 * back into it when written; other registers are bytes stored in plain_. While transfer is
 * disabled, time reads and writes use the frozen_ copy. Stopping the oscillator rebases the count
 * so that stopped time is not counted.
 */
#include "sim/sim_clock_chip.h"

#include <algorithm>

namespace zav {

namespace {

constexpr int64_t kMicrosPerHundredth = 10000;
constexpr int64_t kHundredthsPerDay = 8640000;

// Registers that hold the time, and the bits of each that do.
constexpr uint8_t TimeMask(uint8_t reg) {
  // A zero mask marks a plain stored register; bits 6 and 7 of register 9 are handled apart from
  // its month bits.
  switch (reg) {
    case 0:
    case 1:
    case 2:
    case 0x0A:
      return 0xFF;
    case 4:
    case 8:
      return 0x3F;
    case 9:
      return 0x1F;
    default:
      return 0;
  }
}

uint8_t ToBcd(int value) {
  // Two decimal digits go into one byte, e.g. 59 gives 59h; from 100 up only the last two digits
  // are kept.
  return static_cast<uint8_t>((value / 10 % 10) << 4 | value % 10);
}
int FromBcd(uint8_t value) {
  return (value >> 4) * 10 + (value & 0x0F);
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March so the leap day ends the year; each 400-year era has 146097 days,
  // and the last offset makes 1970-01-01 day 0.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

const int64_t kEpochDays = DaysFromCivil(2000, 1, 1);

int64_t CountFromCalendar(const SimCalendarTime& t) {
  // Month is clamped and day raised to 1 so an image with zero fields still converts; a day past
  // the month's end carries on, e.g. 31 February 2001 counts as 3 March.
  int month = std::clamp(t.month, 1, 12);
  int64_t days = DaysFromCivil(t.year, month, std::max(t.day, 1)) - kEpochDays;
  int64_t hundredths =
      ((static_cast<int64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
  // Times before 2000-01-01 become 0, so counts are never negative.
  return std::max<int64_t>(0, days * kHundredthsPerDay + hundredths) * kMicrosPerHundredth;
}

SimCalendarTime CalendarFromCount(int64_t count) {
  int64_t hundredths = count / kMicrosPerHundredth;
  SimCalendarTime t;
  CivilFromDays(kEpochDays + hundredths / kHundredthsPerDay, t.year, t.month, t.day);
  int64_t inDay = hundredths % kHundredthsPerDay;
  t.hundredths = static_cast<int>(inDay % 100);
  t.second = static_cast<int>(inDay / 100 % 60);
  t.minute = static_cast<int>(inDay / 6000 % 60);
  t.hour = static_cast<int>(inDay / 360000);
  return t;
}

SimCalendarTime InChipCentury(SimCalendarTime t) {
  t.year = 2000 + (t.year % 100 + 100) % 100;
  return t;
}

std::array<uint8_t, SimClockChip::kRegisterCount> ImageFromCount(int64_t count) {
  SimCalendarTime t = CalendarFromCount(count);
  std::array<uint8_t, SimClockChip::kRegisterCount> image{};
  image[0] = ToBcd(t.hundredths);
  image[1] = ToBcd(t.second);
  image[2] = ToBcd(t.minute);
  image[4] = ToBcd(t.hour);
  image[8] = ToBcd(t.day);
  image[9] = ToBcd(t.month);
  image[0x0A] = ToBcd(t.year % 100);
  return image;
}

int64_t CountFromImage(const std::array<uint8_t, SimClockChip::kRegisterCount>& image) {
  SimCalendarTime t;
  t.hundredths = FromBcd(image[0]);
  t.second = FromBcd(image[1]);
  t.minute = FromBcd(image[2]);
  t.hour = FromBcd(image[4] & 0x3F);
  t.day = FromBcd(image[8] & 0x3F);
  t.month = FromBcd(image[9] & 0x1F);
  t.year = 2000 + FromBcd(image[0x0A]) % 100;
  return CountFromCalendar(t);
}

}  // namespace

// The chip knows two-digit years only; it counts them as 2000-2099.
SimClockChip::SimClockChip(const SimCalendarTime& start, uint64_t nowMicros)
    : countAtBase_(CountFromCalendar(InChipCentury(start))), baseMicros_(nowMicros) {
  // The chip starts with transfer enabled, so reads show the running count.
  plain_[0x0B] = 0x80;
}

int64_t SimClockChip::CountAt(uint64_t nowMicros) const {
  // A stopped count, or a host time earlier than the base, gives the base count unchanged.
  if (!running_ || nowMicros < baseMicros_) return countAtBase_;
  return countAtBase_ + static_cast<int64_t>(nowMicros - baseMicros_);
}

void SimClockChip::SetCount(int64_t count, uint64_t nowMicros) {
  countAtBase_ = count;
  baseMicros_ = nowMicros;
}

void SimClockChip::SetOscillator(bool on, uint64_t nowMicros) {
  if (on == running_) return;
  // Rebasing at the switch keeps the time already counted and starts or stops counting from this
  // moment.
  SetCount(CountAt(nowMicros), nowMicros);
  running_ = on;
}

uint8_t SimClockChip::Read(uint8_t reg, uint64_t nowMicros) const {
  if (reg >= kRegisterCount) return 0;
  uint8_t mask = TimeMask(reg);
  if (mask == 0) return plain_[reg];
  const Image live = ImageFromCount(CountAt(nowMicros));
  uint8_t value = (TransferEnabled() ? live : frozen_)[reg] & mask;
  // The month register also shows stored bit 6 and, in bit 7, whether the oscillator is stopped.
  if (reg == 9) value |= (plain_[9] & 0x40) | (running_ ? 0 : 0x80);
  return value;
}

void SimClockChip::Write(uint8_t reg, uint8_t value, uint64_t nowMicros) {
  if (reg >= kRegisterCount) return;
  if (reg == 0x0B) return WriteControl(value, nowMicros);
  if (reg == 9) {
    // Bits 6 and 7 are taken here, then the month bits go on to WriteTime below.
    plain_[9] = value & 0x40;
    SetOscillator((value & 0x80) == 0, nowMicros);
  }
  if (TimeMask(reg) != 0) return WriteTime(reg, value & TimeMask(reg), nowMicros);
  plain_[reg] = value;
}

void SimClockChip::WriteTime(uint8_t reg, uint8_t value, uint64_t nowMicros) {
  if (!TransferEnabled()) {
    frozen_[reg] = value;
    frozenWritten_ = true;
    return;
  }
  // The image holds whole hundredths, so writing any register drops sub-hundredth microseconds:
  // 1,234,567 µs becomes 1,230,000.
  Image image = ImageFromCount(CountAt(nowMicros));
  image[reg] = value;
  SetCount(CountFromImage(image), nowMicros);
}

void SimClockChip::WriteControl(uint8_t value, uint64_t nowMicros) {
  bool wasEnabled = TransferEnabled();
  bool enable = (value & 0x80) != 0;
  // Clearing enable snapshots the live time; frozenWritten_ is reset so a freeze that is only read
  // never reloads the count.
  if (wasEnabled && !enable) {
    frozen_ = ImageFromCount(CountAt(nowMicros));
    frozenWritten_ = false;
  }
  // Only a written copy is loaded; otherwise a reader's clear-and-set would put the count back to
  // the frozen moment.
  if (!wasEnabled && enable && frozenWritten_) {
    SetCount(CountFromImage(frozen_), nowMicros);
    frozenWritten_ = false;
  }
  plain_[0x0B] = value;
}

}  // namespace zav
